#include "gui/core/ccolor.h"

// constinit: the colours are ready before any static constructor can use them.
constinit const CColor kTransparentCColor = {255, 255, 255, 0};  // white, not black
constinit const CColor kBlackCColor = {0, 0, 0, 255};
constinit const CColor kWhiteCColor = {255, 255, 255, 255};
constinit const CColor kGreyCColor = {127, 127, 127, 255};  // 127, not 128
constinit const CColor kRedCColor = {255, 0, 0, 255};
constinit const CColor kGreenCColor = {0, 255, 0, 255};
constinit const CColor kBlueCColor = {0, 0, 255, 255};
constinit const CColor kYellowCColor = {255, 255, 0, 255};
constinit const CColor kMagentaCColor = {255, 0, 255, 255};
constinit const CColor kCyanCColor = {0, 255, 255, 255};
