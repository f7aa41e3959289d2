/*
 * Turns a press, or Space or Enter, into a flip of the value between 0 and 1 and tells the
 * listener before or after doIdleStuff, as the style says. Drawing shows the top or bottom half of
 * the background.
 */
#include "gui/controls/con_off_button.h"

#include <cmath>
#include <cstring>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag,
                           CBitmap* background, long style)
    : CControl(size, listener, tag, background), style(style) {
  // The focus comes only by Tab, since focusesOnClick is false.
  setWantsFocus(true);
}

bool COnOffButton::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "COnOffButton") == 0) || CControl::isTypeOf(name);
}

void COnOffButton::draw(CDrawContext* context) {
  if (background) {
    // Anything but exactly off shows the on image (NaN included).
    const long top = value == 0.f ? 0 : background->getHeight() / 2;
    drawImage(context, background, CPoint(0, static_cast<std::int32_t>(top)));
  }
  setDirty(false);
}

void COnOffButton::notifyListener(CDrawContext* context) {
  // Each notification is bracketed as a complete edit.
  beginEdit();
  listener->valueChanged(context, this);
  endEdit();
}

void COnOffButton::mouse(CDrawContext* context, CPoint&, long button) {
  if (!mouseEnabled) return;
  // -1 means the caller passed no buttons, so the context's state is read; with no context, no
  // button counts as pressed.
  if (button == -1) button = context ? context->getMouseButtons() : 0;
  if (!(button & kMouseLeft)) return;
  if (listenerTookModifierClick(context, button)) return;
  toggle(context);
}

long COnOffButton::onKeyDown(VstKeyCode& keyCode) {
  if (keyCode.virt != VKEY_SPACE && keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER)
    return -1;
  // The key is consumed even when the button is disabled.
  if (mouseEnabled) toggle(nullptr);
  return 1;
}

void COnOffButton::toggle(CDrawContext* context) {
  // Values in (-1, 1) count as off; anything else (NaN, infinities, far
  // outside the range) as on, without converting it to an integer.
  const bool off = std::fabs(value) < 1.f;
  value = off ? 1.f : 0.f;
  if (listener && style == kPreListenerUpdate) notifyListener(context);
  // Runs between the two places a notification can happen, so the style decides which side of it
  // the listener hears.
  doIdleStuff();
  if (listener && style == kPostListenerUpdate) notifyListener(context);
}
