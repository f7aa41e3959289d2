// Gives every Brassvelour the plug-in creates its editor: installed when the
// host loads the plug-in, before any effect exists.
#include "vorn_brassvelour_editor.h"

namespace {
const bool installed = (VornBrassvelourEditor::install(), true);
}  // namespace
