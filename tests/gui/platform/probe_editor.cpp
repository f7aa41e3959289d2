/*
 * Implements the probe effect: it copies two inputs to two outputs, and its editor's open builds a
 * new frame of named views that all write to the editor's single log. Each view adds "name line"
 * entries for the mouse, key, wheel, drag-and-drop and gesture calls it gets, counts its draws,
 * and clears its dirty mark after drawing. A left click on view a becomes begin-edit, automate and
 * end-edit on parameter 0. A left press on the drag view starts a frame gesture, which ends when
 * the button is released or the gesture is cancelled. Close deletes the frame and clears the view
 * pointers.
 */
#include "probe_editor.h"

#include <cstdio>

#include "gui/core/cdrag_container.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/core/cview_container.h"

ProbeView::ProbeView(const CRect& size, CColor color, std::string name,
                     std::vector<std::string>& log)
    : CView(size), color(color), name(std::move(name)), log(log) {}

void ProbeView::write(const std::string& line) { log.push_back(name + " " + line); }

// Marking the view dirty is what gets it redrawn on the next idle; draw clears the mark again.
void ProbeView::setColor(CColor newColor) {
  color = newColor;
  setDirty(true);
}

void ProbeView::draw(CDrawContext* context) {
  ++draws;
  context->setFillColor(color);
  context->fillRect(size);
  setDirty(false);
}

void ProbeView::mouse(CDrawContext*, CPoint& where, long buttons) {
  char line[96];
  std::snprintf(line, sizeof line, "mouse %d,%d buttons %ld", where.h, where.v, buttons);
  write(line);
  // The result of beginGesture becomes the tracking flag, which capturesPointer reports to the
  // frame.
  if (tracks && (buttons & kMouseLeft)) tracking = getFrame()->beginGesture(this);
  if (edits && (buttons & kMouseLeft)) {
    auto* editor = static_cast<AEffGUIEditor*>(getFrame()->getEditor());
    editor->beginEdit(0);
    static_cast<AudioEffectX*>(editor->getEffect())
        ->setParameterAutomated(0, static_cast<float>(where.h) / 100.0f);
    editor->endEdit(0);
  }
}

void ProbeView::pointerReleased(CDrawContext*, const CPoint& where, long, long released) {
  // Releases of other buttons are ignored, so the gesture lasts until the left button comes up.
  if (!(released & kMouseLeft)) return;
  tracking = false;
  getFrame()->endGesture(this);
  char line[96];
  std::snprintf(line, sizeof line, "released %d,%d", where.h, where.v);
  write(line);
}

void ProbeView::cancelGesture() {
  tracking = false;
  // The gesture is ended only if the view still has a frame. The cancellation is logged either
  // way.
  if (getFrame()) getFrame()->endGesture(this);
  write("cancelled");
}

long ProbeView::onKeyDown(VstKeyCode& key) {
  if (key.virt == VKEY_TAB) return -1;  // the frame walks the focus
  char line[96];
  std::snprintf(line, sizeof line, "key %d virt %d modifier %d", key.character, key.virt,
                key.modifier);
  write(line);
  return 1;
}

bool ProbeView::onWheel(CDrawContext*, const CPoint& where, CMouseWheelAxis axis, float distance) {
  char line[96];
  std::snprintf(line, sizeof line, "wheel %d,%d axis %d distance %g", where.h, where.v, axis,
                distance);
  write(line);
  return true;
}

void ProbeView::onDragEnter(CDrawContext*, CDragContainer* drag, const CPoint& where) {
  char line[96];
  std::snprintf(line, sizeof line, "drag enter %d,%d items %ld", where.h, where.v,
                drag->getCount());
  write(line);
}

void ProbeView::onDragLeave(CDrawContext*, CDragContainer*, const CPoint&) { write("drag leave"); }

bool ProbeView::onDrop(CDrawContext*, CDragContainer* drag, const CPoint& where) {
  char line[64];
  std::snprintf(line, sizeof line, "drop %d,%d", where.h, where.v);
  std::string text = line;
  long size = 0;
  long type = 0;
  // Each item is added as "file:" or "text:" followed by exactly size bytes, so the data does not
  // need a terminating NUL.
  for (void* item = drag->first(size, type); item; item = drag->next(size, type))
    text +=
        (type == kDragItemFile ? " file:" : " text:") + std::string(static_cast<char*>(item), size);
  write(text);
  return true;
}

ProbeEditor::ProbeEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
  rect.right = kProbeWidth;
  rect.bottom = kProbeHeight;
}

bool ProbeEditor::open(void* parentWindow) {
  AEffGUIEditor::open(parentWindow);
  ++opens;
  // A fresh frame and fresh views are built on every open, and they all write to the same log,
  // which lives in the editor.
  frame = new CFrame(CRect(0, 0, kProbeWidth, kProbeHeight), parentWindow, this);
  views[0] = new ProbeView(CRect(10, 10, 110, 60), CColor{200, 40, 40, 255}, "a", log);
  views[1] = new ProbeView(CRect(120, 10, 220, 60), CColor{40, 200, 40, 255}, "b", log);
  views[2] = new ProbeView(CRect(230, 10, 290, 60), CColor{40, 40, 200, 255}, "c", log);
  views[3] = new ProbeView(CRect(20, 20, 80, 80), CColor{220, 220, 40, 255}, "d", log);
  views[4] = new ProbeView(CRect(160, 80, 290, 190), CColor{128, 128, 128, 255}, "drag", log);
  views[5] = new ProbeView(CRect(50, 50, 250, 150), CColor{250, 250, 250, 255}, "modal", log);
  views[0]->edits = true;
  views[1]->setWantsFocus(true);
  views[2]->setWantsFocus(true);
  views[4]->tracks = true;
  // View d sits at (20, 20) inside this container at (10, 80), so it covers (30, 100) to (90, 160)
  // in the frame.
  auto* box = new CViewContainer(CRect(10, 80, 150, 190), frame, nullptr);
  box->setBackgroundColor(CColor{20, 20, 20, 255});
  frame->setBackgroundColor(CColor{60, 60, 60, 255});
  frame->addView(views[0]);
  frame->addView(views[1]);
  frame->addView(views[2]);
  box->addView(views[3]);
  frame->addView(box);
  frame->addView(views[4]);
  return true;
}

void ProbeEditor::close() {
  deleteFrame();
  // The modal view is handed to the frame only by tests that use it.
  if (views[5] && !views[5]->getFrame()) views[5]->forget();
  // The pointers are cleared so that nothing refers to views of the closed frame.
  for (ProbeView*& view : views) view = nullptr;
  AEffGUIEditor::close();
}

ProbeEffect::ProbeEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 0, 1) {
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(0x50726265);  // "Prbe"
  // The editor is not kept in a local variable; probeEditor later reaches it through the effect's
  // editor member and casts it.
  new ProbeEditor(this);
}

void ProbeEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  // A straight copy of both channels, matching the two inputs and two outputs set above.
  for (int channel = 0; channel < 2; ++channel)
    for (VstInt32 i = 0; i < frames; ++i) outputs[channel][i] = inputs[channel][i];
}
