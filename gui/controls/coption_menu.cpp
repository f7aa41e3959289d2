/*
 * Keeps the entries as stored strings, with a check flag for each in a parallel vector and a list
 * of referenced sub-menus; numbers and the "-M" prefix are added when an entry is stored. A click,
 * or Space or Enter, begins an edit, and takeFocus builds a PopupMenu tree from this menu and its
 * sub-menus, shows it through a PopupMenuSession and makes the menu the frame's gesture. The
 * host's idle calls reach poll, which pumps the session. When the session finishes, or
 * cancelGesture arrives, finishPopup closes the windows, reports any choice through the menu that
 * holds the entry, and ends the edit.
 */
#include "gui/controls/coption_menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "gui/controls/coption_menu_scheme.h"
#include "gui/controls/popup_menu_layout.h"
#include "gui/controls/popup_menu_session.h"
#include "gui/controls/scaled_popup_windows.h"
#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"

namespace {

// Any of these bits among the pressed buttons opens the pop-up.
constexpr long kButtonsThatOpen = kMouseLeft | kMouseRight | kModControl;
// Deepest nesting of sub-menus shown; a menu that holds itself stops here.
constexpr int kMaxMenuDepth = 16;

bool isSeparator(const std::string& text) { return text == "-"; }
bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}
// Entries that keyboard-free counting skips: separators and titles.
bool isCountedEntry(const std::string& text) {
  // Used by the forms of getCurrent and setCurrent that do not count separators.
  return !isSeparator(text) && !startsWith(text, "-T");
}

void copyOut(const std::string& text, char* out) {
  // Copies the terminating zero too. Stored entries are cut to kMaxEntryLength, so the caller's
  // buffer needs kMaxEntryLength + 1 bytes.
  std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace

// The windows of an open pop-up and what it was opened with. The session
// draws on the tree and the scheme and goes before them.
struct COptionMenu::OpenPopup {
  // Wrapped in ScaledPopupWindows when the frame's scale is not 1.
  std::unique_ptr<PopupWindowSystem> windows;
  PopupMenu tree;
  COptionMenuScheme defaultScheme;
  std::unique_ptr<PopupMenuSession> session;
  // Opened from the keyboard the menu keeps the focus, so that Tab goes on
  // from here; opened by a click the keyboard stays with the host.
  bool keepFocus = false;
  // Where the edit ends when the menu has left its frame by then.
  CFrameEditor* editor = nullptr;
  // The session is reading input: a cancel then waits until it returns.
  bool pumping = false;
  bool cancelRequested = false;
};

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, CBitmap* clickBackground, const long style)
    : CParamDisplay(size, background, style), clickBackground(clickBackground) {
  this->listener = listener;
  this->tag = tag;
  // The menu holds a reference to the click image, which the destructor releases.
  if (clickBackground) clickBackground->remember();
  setWantsFocus(true);
}

COptionMenu::~COptionMenu() {
  // A menu destroyed with its pop-up open first gives the frame's gesture back.
  if (popup && parentFrame) parentFrame->endGesture(this);
  popup.reset();
  // Also releases the references held on the sub-menus.
  removeAllEntry();
  if (clickBackground) clickBackground->forget();
}

bool COptionMenu::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "COptionMenu") == 0) || CParamDisplay::isTypeOf(name);
}

std::string COptionMenu::storedText(const char* txt, long position, bool subMenu) const {
  char buffer[kMaxEntryLength + 64];
  const char* formats[] = {"%1d %s", "%02d %s", "%03d %s"};
  const char* subFormats[] = {"-M%1d %s", "-M%02d %s", "-M%03d %s"};
  const bool numbered = prefixNumbers >= 2 && prefixNumbers <= 4;
  std::string text;
  if (numbered) {
    // Cut the text first: the buffer holds the prefix and the longest entry.
    const std::string cut = std::string(txt).substr(0, kMaxEntryLength);
    // The format is picked by prefixNumbers − 2. For example, prefixNumbers 3, position 5 and
    // "Gain" give "05 Gain", or "-M05 Gain" for a sub-menu.
    std::snprintf(buffer, sizeof buffer, (subMenu ? subFormats : formats)[prefixNumbers - 2],
                  static_cast<int>(position), cut.c_str());
    text = buffer;
  } else {
    text = subMenu ? std::string("-M") + txt : std::string(txt);
  }
  // Unnumbered text, and text with the "-M" prefix added, is cut here.
  if (text.size() > kMaxEntryLength) text.resize(kMaxEntryLength);
  return text;
}

bool COptionMenu::addEntry(COptionMenu* subMenu, const char* txt) {
  if (getNbEntries() >= kMaxEntries || !subMenu || !txt) return false;
  try {
    entries.push_back(storedText(txt, getNbEntries() + 1, true));
    checks.push_back(0);
    subMenus.push_back(subMenu);
  } catch (const std::bad_alloc&) {
    entries.resize(checks.size());
    checks.resize(entries.size());
    return false;
  }
  // The reference is taken only once the entry is in; removeAllEntry releases it.
  subMenu->remember();
  // The first entry of an empty menu becomes current.
  if (currentIndex == -1) currentIndex = 0;
  return true;
}

bool COptionMenu::addEntry(const char* txt, long index) {
  if (getNbEntries() >= kMaxEntries) return false;
  const long count = getNbEntries();
  // A negative index appends, and one past the end is clamped to an append: with 3 entries, index
  // 10 gives position 3.
  const long position = index < 0 ? count : std::min(index, count);
  try {
    std::string text = txt ? storedText(txt, position + 1, false) : std::string();
    // Once both reserves succeed, the inserts need no new storage for either vector, so entries
    // and checks keep equal lengths.
    entries.reserve(entries.size() + 1);
    checks.reserve(checks.size() + 1);
    entries.insert(entries.begin() + position, std::move(text));
    checks.insert(checks.begin() + position, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // An insert at or before the current entry shifts it: current 2, insert at 1, current 3. An
  // append (index < 0) leaves it alone.
  if (index >= 0 && currentIndex >= index) ++currentIndex;
  if (currentIndex == -1) currentIndex = 0;
  return true;
}

long COptionMenu::getCurrent(char* txt, bool countSeparator) const {
  if (currentIndex < 0 || currentIndex >= getNbEntries()) return -1;
  if (txt) copyOut(entries[static_cast<size_t>(currentIndex)], txt);
  if (countSeparator) return currentIndex;
  long counted = 0;
  // Otherwise returns how many counted entries come before the current one: in ["A", "-", "B"]
  // with B current, that is 1.
  for (long i = 0; i < currentIndex; ++i)
    if (isCountedEntry(entries[static_cast<size_t>(i)])) ++counted;
  return counted;
}

bool COptionMenu::setCurrent(long index, bool countSeparator) {
  if (index < 0 || index >= getNbEntries()) return false;
  if (countSeparator) {
    // A separator cannot be made current by raw index.
    if (isSeparator(entries[static_cast<size_t>(index)])) return false;
    currentIndex = index;
  } else {
    long counted = 0, visited = 0;
    // Stops at the entry where the count of non-separator, non-title entries passes index: in
    // ["A", "-", "B"], index 1 stops at i 2. An index beyond the counted entries leaves the last
    // entry current.
    for (long i = 0; i < getNbEntries(); ++i) {
      visited = i;
      if (isCountedEntry(entries[static_cast<size_t>(i)]) && ++counted > index) break;
    }
    currentIndex = visited;
  }
  // With multiple checks, making an entry current flips its own check and leaves the others as
  // they are.
  if ((style & kMultipleCheckStyle) && currentIndex >= 0)
    checks[static_cast<size_t>(currentIndex)] ^= 1;
  setDirty(true);
  return true;
}

bool COptionMenu::getEntry(long index, char* txt) const {
  if (index < 0 || index >= getNbEntries()) return false;
  if (txt) copyOut(entries[static_cast<size_t>(index)], txt);
  return true;
}

bool COptionMenu::setEntry(long index, const char* txt) {
  if (index < 0 || index >= getNbEntries()) return false;
  // The text is stored as given and cut to kMaxEntryLength, with no number or prefix added; null
  // leaves the entry unchanged.
  if (txt) entries[static_cast<size_t>(index)] = std::string(txt).substr(0, kMaxEntryLength);
  return true;
}

bool COptionMenu::removeEntry(long index) {
  if (index < 0 || index >= getNbEntries()) return false;
  entries.erase(entries.begin() + index);
  checks.erase(checks.begin() + index);
  // A removal at or before the current entry moves it down by one.
  if (currentIndex >= index) --currentIndex;
  if (entries.empty()) currentIndex = -1;
  return true;
}

bool COptionMenu::removeAllEntry() {
  entries.clear();
  checks.clear();
  currentIndex = -1;
  for (COptionMenu* sub : subMenus) sub->forget();
  subMenus.clear();
  // Hands the vectors' memory back, not only their contents.
  entries.shrink_to_fit();
  checks.shrink_to_fit();
  subMenus.shrink_to_fit();
  return true;
}

long COptionMenu::getIndex(const char* txt) const {
  if (!txt) return -1;
  // Compares with the stored text, numbers and prefixes included: with prefixNumbers 3, an entry
  // stored as "01 A" is not found by "A".
  for (long i = 0; i < getNbEntries(); ++i)
    if (entries[static_cast<size_t>(i)] == txt) return i;
  return -1;
}

bool COptionMenu::checkEntry(long index, bool state) {
  if (index < 0 || index >= getNbEntries()) return false;
  checks[static_cast<size_t>(index)] = state ? 1 : 0;
  return true;
}

bool COptionMenu::checkEntryAlone(long index) {
  if (index < 0 || index >= getNbEntries()) return false;
  std::fill(checks.begin(), checks.end(), 0);
  checks[static_cast<size_t>(index)] = 1;
  return true;
}

bool COptionMenu::isCheckEntry(long index) const {
  if (index < 0 || index >= getNbEntries()) return false;
  return checks[static_cast<size_t>(index)] != 0;
}

COptionMenu* COptionMenu::getSubMenu(long idx) const {
  // Counts sub-menus in the order they were added, not by entry position.
  if (idx < 0 || idx >= static_cast<long>(subMenus.size())) return nullptr;
  return subMenus[static_cast<size_t>(idx)];
}

COptionMenu* COptionMenu::getLastItemMenu(long& idxInMenu) const {
  // The index is the value that reportChoice gave that menu through setValue, truncated.
  idxInMenu = lastMenu ? static_cast<long>(lastMenu->getValue()) : -1;
  return lastMenu;
}

COptionMenu* COptionMenu::getItemMenu(long idx, long& idxInMenu, long id) {
  // Ids are assigned by appendItems each time a pop-up opens; idx is passed through unchanged.
  if (menuID == id) {
    idxInMenu = idx;
    return this;
  }
  for (COptionMenu* sub : subMenus)
    if (COptionMenu* found = sub->getItemMenu(idx, idxInMenu, id)) return found;
  return nullptr;
}

void COptionMenu::setValue(float val) {
  // Not a number or beyond any index: no entry to make current.
  if (!(std::fabs(val) < static_cast<float>(kMaxEntries))) return;
  // Truncates toward zero: 2.7 selects entry 2, and the float itself, not the index, becomes the
  // value.
  const long i = static_cast<long>(val);
  if (i < 0 || i >= getNbEntries()) return;
  currentIndex = i;
  if (style & kMultipleCheckStyle) checks[static_cast<size_t>(i)] ^= 1;
  value = val;
  setDirty(true);
}

const char* COptionMenu::shownText() const {
  if (currentIndex < 0 || currentIndex >= getNbEntries()) return nullptr;
  const std::string& text = entries[static_cast<size_t>(currentIndex)];
  // Skips as many bytes as the numbering adds: prefixNumbers 3 writes "05 " (3 bytes), so "05
  // Gain" shows "Gain". A negative count skips nothing.
  const size_t skip = static_cast<size_t>(std::max(0L, prefixNumbers));
  // A text no longer than the skipped prefix shows as empty.
  return skip < text.size() ? text.c_str() + skip : "";
}

void COptionMenu::draw(CDrawContext* context) { drawText(context, shownText(), nullptr); }

void COptionMenu::mouse(CDrawContext* context, CPoint&, long button) {
  if (!context || !canOpenPopup()) return;
  lastButton = button == -1 ? context->getMouseButtons() : button;
  // Modifier clicks go to the listener first, and only when the caller passed the buttons; a
  // non-zero answer consumes the click.
  if (listener && button != -1 && (button & kModifierMask) &&
      listener->controlModifierClicked(context, this, button) != 0)
    return;
  if (!(lastButton & kButtonsThatOpen)) return;
  // The pressed look draws the whole stored entry over the click image before the pop-up opens.
  if (clickBackground) {
    const char* text =
        currentIndex >= 0 && currentIndex < getNbEntries() ? entries[currentIndex].c_str() : "";
    drawText(context, text, clickBackground);
  }
  // The edit begun here is ended by takeFocus for an empty menu, or otherwise by finishPopup.
  beginEdit();
  takeFocus(context);
}

long COptionMenu::onKeyDown(VstKeyCode& keyCode) {
  if (keyCode.virt != VKEY_SPACE && keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER)
    return -1;
  // The key is consumed even when no pop-up can open.
  if (!canOpenPopup()) return 1;
  beginEdit();
  takeFocus(nullptr);
  return 1;
}

void COptionMenu::looseFocus(CDrawContext*) { menuRef = nullptr; }

void COptionMenu::appendItems(PopupMenu& menu, short& nextID, int depth) {
  // Ids come depth first from one counter. Entries ["-MA", "x", "-MB"] with sub-menus s1 and s2
  // give this menu 1 and s1 2, then s1's own sub-menus, then s2 the next id.
  menuID = nextID++;
  menu.menuID = menuID;
  menu.itemsPerColumn = nbItemsPerColumn;
  size_t subMenuCounter = 0;
  for (long j = 0; j < getNbEntries(); ++j) {
    const std::string& text = entries[static_cast<size_t>(j)];
    PopupMenuItem item;
    // Each item keeps its entry index, so a choice maps back to the entry despite separators or
    // skipped sub-menu entries.
    item.entryIndex = static_cast<int>(j);
    if (isSeparator(text)) {
      item.separator = true;
      menu.items.push_back(std::move(item));
      continue;
    }
    if (startsWith(text, "-M")) {
      // An entry without a sub-menu left to hang from it is not shown.
      if (subMenuCounter >= subMenus.size() || depth >= kMaxMenuDepth) continue;
      auto sub = std::make_unique<PopupMenu>();
      // "-M" entries take the sub-menus one each, in the order the sub-menus were added.
      subMenus[subMenuCounter++]->appendItems(*sub, nextID, depth + 1);
      item.label = text.substr(2);
      item.subMenu = static_cast<int>(menu.subMenus.size());
      menu.subMenus.push_back(std::move(sub));
      menu.items.push_back(std::move(item));
      continue;
    }
    std::string label = text;
    if (startsWith(text, "-G")) {
      item.disabled = true;
      label = text.substr(2);
    } else if (startsWith(text, "-T")) {
      item.title = true;
      label = text.substr(2);
    }
    // Text after the first tab becomes the shortcut label, and the label stops at the tab.
    if (const size_t tab = label.find('\t'); tab != std::string::npos) {
      item.shortcut = shortcutLabel(label.c_str() + tab + 1);
      label.resize(tab);
    }
    item.label = std::move(label);
    if (style & kMultipleCheckStyle) item.checked = checks[static_cast<size_t>(j)] != 0;
    menu.items.push_back(std::move(item));
  }
  // In single-check style only the current entry is marked, skipping separators and items given a
  // sub-menu index.
  if ((style & kCheckStyle) && !(style & kMultipleCheckStyle)) {
    for (PopupMenuItem& item : menu.items)
      if (item.entryIndex == currentIndex && !item.separator && item.subMenu < 0)
        item.checked = true;
  }
}

void COptionMenu::removeItems() {
  // Clears menuRef throughout the tree of menus.
  for (COptionMenu* sub : subMenus) sub->removeItems();
  menuRef = nullptr;
}

CPoint COptionMenu::originInFrame() {
  // The frame's own children sit in frame coordinates, nested ones add every
  // enclosing container's origin.
  CPoint origin;
  for (CView* parent = parentView; parent && parent != parentFrame;
       parent = parent->getParentView()) {
    // Only views that answer as containers add their origin.
    if (parent->notify(this, kMsgCheckIfViewContainer) == 1) {
      CRect r;
      parent->getViewSize(r);
      origin.offset(r.left, r.top);
    }
  }
  return origin;
}

COptionMenu::PopupPlace COptionMenu::popupPlace(CPoint origin) const {
  CFrame* frame = parentFrame;
  long x = 0, y = 0;
  // With no platform or no screen position, the frame is taken to sit at screen position 0, 0.
  if (!frame->getPlatform() || !frame->getPlatform()->screenPosition(x, y)) x = y = 0;
  // The menu counts points, like the frame; the screen's pixels are the
  // pop-up windows' business (ScaledPopupWindows).
  const double scale = frame->getScale();
  // Pixels become points: 300 pixels at scale 1.5 give 200.
  x = static_cast<long>(std::lround(x / scale));
  y = static_cast<long>(std::lround(y / scale));
  PopupPlace place;
  place.anchor = CPoint(
      static_cast<std::int32_t>(x + origin.h + size.left),
      static_cast<std::int32_t>(y + origin.v + ((style & kPopupStyle) ? size.top : size.bottom)));
  place.editorArea = CRect(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                           static_cast<std::int32_t>(x + frame->getWidth()),
                           static_cast<std::int32_t>(y + frame->getHeight()));
  return place;
}

bool COptionMenu::showPopup(OpenPopup& open, const PopupPlace& place) {
  CFrame* frame = parentFrame;
  const double scale = frame->getScale();
  open.windows = createPopupWindowSystem(*frame);
  if (!open.windows) return false;
  if (scale != 1.0)
    open.windows = std::make_unique<ScaledPopupWindows>(std::move(open.windows), scale);
  // The button that opened the menu may still be down: the menu takes the
  // pointer over, so that releasing it on an item chooses that item.
  if (frame->getPlatform()) frame->getPlatform()->releasePointer();
  open.session = std::make_unique<PopupMenuSession>(*open.windows, open.tree,
                                                    scheme ? *scheme : open.defaultScheme);
  // The session is given the current entry's index.
  return open.session->open(place.anchor, place.editorArea, static_cast<int>(currentIndex));
}

void COptionMenu::reportChoice(CDrawContext* context, const PopupChoice& choice) {
  // Without a caller's context a new one is made. Remembering a given context lets the single
  // forget at the end balance both cases.
  CDrawContext* own = context ? context : parentFrame->createDrawContext();
  if (context) context->remember();
  long idxInMenu = 0;
  // The choice's menu id picks the menu in the tree that holds the entry. That menu, which may be
  // a sub-menu, gets the value, and it is the one the listener hears about.
  if (COptionMenu* found = getItemMenu(choice.entryIndex, idxInMenu, choice.menuID)) {
    lastMenu = found;
    found->setValue(static_cast<float>(choice.entryIndex));
    if (listener) listener->valueChanged(own, found);
  }
  own->forget();
}

void COptionMenu::takeFocus(CDrawContext*) {
  if (!parentFrame || popup) return;
  // Cleared so that a dismissal reports no choice.
  lastResult = -1;
  lastMenu = nullptr;
  CFrame* frame = parentFrame;
  auto open = std::make_unique<OpenPopup>();
  // Recorded before the pop-up opens: whether the keyboard had this menu focused.
  open->keepFocus = frame->getFocusView() == this;
  open->editor = frame->getEditor();

  const CPoint origin = originInFrame();
  // An empty menu opens nothing: the edit ends here, and focus from a click is dropped.
  if (getNbEntries() == 0) {
    endEdit();
    if (!open->keepFocus) frame->setFocusView(nullptr);
    return;
  }
  const PopupPlace place = popupPlace(origin);
  short nextID = 1;
  // The tree is rebuilt on every opening, so any changes to the entries show.
  appendItems(open->tree, nextID, 0);
  menuRef = &open->tree;
  setDirty(false);
  const bool shown = showPopup(*open, place);
  // Stored before the check below, because finishPopup takes the pop-up from this member.
  popup = std::move(open);
  // A menu that cannot be shown, or a frame busy with another gesture:
  // as a dismissal.
  if (!shown || !frame->beginGesture(this)) finishPopup(std::nullopt);
}

void COptionMenu::poll() {
  // Also stops an idle call that arrives during pump from pumping again.
  if (!popup || popup->pumping) return;
  remember();  // a cancel while reading may take the menu out of its frame
  popup->pumping = true;
  popup->session->pump();
  popup->pumping = false;
  // A cancel raised during pump wins over any result the session produced.
  if (popup->cancelRequested || popup->session->finished())
    finishPopup(popup->cancelRequested ? std::nullopt : popup->session->result());
  forget();
}

void COptionMenu::cancelGesture() {
  if (!popup) return;
  if (popup->pumping) {
    // Ends once the session has returned.
    popup->cancelRequested = true;
    popup->session->cancel();
    return;
  }
  // Outside pump, the pop-up ends at once as a dismissal.
  finishPopup(std::nullopt);
}

void COptionMenu::finishPopup(std::optional<PopupChoice> choice) {
  // Closed first: the windows go and the grab is released before anyone hears.
  std::unique_ptr<OpenPopup> ended = std::move(popup);
  ended->session.reset();
  CFrame* frame = parentFrame;
  if (frame) frame->endGesture(this);
  // Clears menuRef, which points into the tree that ended is about to free.
  removeItems();
  // -1 when the pop-up was dismissed.
  lastResult = choice ? choice->entryIndex : -1;
  // Redraws the control without the pressed image.
  if (clickBackground) setDirty(true);

  // The listener may take the menu out of its frame: it lives to the end here.
  remember();
  if (choice && frame) reportChoice(nullptr, *choice);
  // If the menu is still in the same frame, the focus and the edit end there; otherwise the edit
  // ends through the editor noted at opening, keyed by tag.
  if (frame && parentFrame == frame) {
    if (!ended->keepFocus) frame->setFocusView(nullptr);
    endEdit();
  } else if (ended->editor) {
    ended->editor->endEdit(static_cast<std::int32_t>(tag));
  }
  // The tree and the windows go only after the listener has run.
  ended.reset();
  if (popupClosed) {
    // Copied first, so the callback may replace or clear popupClosed while it runs.
    const std::function<void()> closed = popupClosed;
    closed();
  }
  forget();
}
