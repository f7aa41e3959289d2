// A control that shows its current entry as text and, when clicked, pops up
// its list of entries to choose from. Its value is the current entry's
// index. Prefixes turn an entry into a separator ("-"), a sub-menu ("-M"), a
// greyed item ("-G") or a title ("-T"); a tab separates a keyboard shortcut.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/controls/cparam_display.h"

class CFrameEditor;
class COptionMenuScheme;
struct PopupChoice;
struct PopupMenu;

// Style bits of the option menu (besides those of CParamDisplay).
enum COptionMenuStyle {
  kMultipleCheckStyle = 1 << 0,
  kPopupStyle = 1 << 9,
  kCheckStyle = 1 << 10,
};

class COptionMenu : public CParamDisplay {
 public:
  static constexpr long kMaxEntries = 1024;
  // Longest entry text kept, in bytes; longer texts are cut.
  static constexpr size_t kMaxEntryLength = 255;

  COptionMenu(const CRect& size, CControlListener* listener, long tag,
              CBitmap* background = nullptr, CBitmap* clickBackground = nullptr,
              const long style = 0);
  ~COptionMenu() override;

  virtual bool addEntry(COptionMenu* subMenu, const char* txt);
  virtual bool addEntry(const char* txt, long index = -1);
  virtual long getCurrent(char* txt = nullptr, bool countSeparator = true) const;
  virtual bool setCurrent(long index, bool countSeparator = true);
  virtual bool getEntry(long index, char* txt) const;
  virtual bool setEntry(long index, const char* txt);
  virtual bool removeEntry(long index);
  virtual bool removeAllEntry();
  virtual long getNbEntries() const { return static_cast<long>(entries.size()); }
  virtual long getIndex(const char* txt) const;
  virtual bool checkEntry(long index, bool state);
  virtual bool checkEntryAlone(long index);
  virtual bool isCheckEntry(long index) const;
  virtual void setNbItemsPerColumn(long val) { nbItemsPerColumn = val; }
  virtual long getNbItemsPerColumn() const { return nbItemsPerColumn; }
  virtual COptionMenuScheme* getScheme() const { return scheme; }
  virtual void setPrefixNumbers(long preCount) { prefixNumbers = preCount; }

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long button = -1) override;
  // Space or Enter opens the focused menu.
  long onKeyDown(VstKeyCode& keyCode) override;
  void looseFocus(CDrawContext* context = nullptr) override;
  // Opens the pop-up and returns; it then lives across the host's idle
  // calls as the frame's gesture until a choice, a dismissal or a cancel.
  void takeFocus(CDrawContext* context = nullptr) override;
  bool isTypeOf(const char* name) const override;
  // The open pop-up, between events: reads its input, and ends it.
  void poll() override;
  void cancelGesture() override;
  bool isPopupOpen() const { return popup != nullptr; }
  // Called once a pop-up has closed and its edit has ended, chosen or not.
  void setPopupClosed(std::function<void()> closed) { popupClosed = std::move(closed); }
  void setValue(float val) override;

  COptionMenu* getSubMenu(long idx) const;
  // The menu that held the last chosen item, and that item's index in it.
  COptionMenu* getLastItemMenu(long& idxInMenu) const;
  // Depth first, the menu of this tree whose pop-up id is `menuID`.
  COptionMenu* getItemMenu(long idx, long& idxInMenu, long menuID);
  long getLastResult() const { return lastResult; }
  long getLastButton() const { return lastButton; }
  short getMenuID() const { return menuID; }

 protected:
  // Fills `menu` with this menu's items and, recursively, its sub-menus;
  // ids come from `nextID`. `depth` stops menus that contain themselves.
  void appendItems(PopupMenu& menu, short& nextID, int depth);
  void removeItems();
  std::string storedText(const char* txt, long position, bool subMenu) const;
  const char* shownText() const;
  bool focusesOnClick() const override { return false; }

  // A pop-up opens only from an enabled menu in a frame, and one at a time.
  bool canOpenPopup() const { return mouseEnabled && parentFrame && !popup; }

  // The steps of a pop-up (takeFocus).
  struct PopupPlace {
    CPoint anchor;     // the corner of the control the menu opens at, on the screen
    CRect editorArea;  // the frame on the screen, to find its monitor
  };
  // The sum of the origins of the containers between the frame and the menu.
  CPoint originInFrame();
  PopupPlace popupPlace(CPoint origin) const;
  // The pop-up's windows and its state while it is open (defined with the menu).
  struct OpenPopup;
  // Shows `open`'s menu at `place`; false when it cannot be shown.
  bool showPopup(OpenPopup& open, const PopupPlace& place);
  // Closes the pop-up, tells the listener of a choice, and ends the edit.
  void finishPopup(std::optional<PopupChoice> choice);
  // Makes the chosen entry current in the menu that holds it and tells the listener.
  void reportChoice(CDrawContext* context, const PopupChoice& choice);

  PopupMenu* menuRef = nullptr;
  std::vector<std::string> entries;
  std::vector<COptionMenu*> subMenus;
  std::vector<unsigned char> checks;
  short menuID = 0;
  long currentIndex = -1;
  CBitmap* clickBackground = nullptr;
  long lastButton = kMouseRight;
  long nbItemsPerColumn = -1;
  long lastResult = -1;
  long prefixNumbers = 0;
  COptionMenu* lastMenu = nullptr;
  COptionMenuScheme* scheme = nullptr;
  // While the pop-up is open.
  std::unique_ptr<OpenPopup> popup;
  std::function<void()> popupClosed;
};
