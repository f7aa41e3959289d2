// The splash shown over the panel each time the editor opens: modal while
// shown; one strip opens the donation page, another closes the splash.
#pragma once

#include "gui/core/cview.h"

// The page the donation strip opens.
inline constexpr char kDonationUrl[] = "https://brassvelour.org/BrassvelourDonation.html";

class CNagSplash : public CView {
 public:
  CNagSplash(const CRect& size, CBitmap* background, CRect& modalRect, CPoint& offset);
  ~CNagSplash() override = default;

  void mouse(CDrawContext* context, CPoint& where, long button = -1) override;
  // Becomes the frame's modal view at its modal rectangle, if the frame accepts it.
  void showNag();

 protected:
  CRect modalRect;
  CPoint offset;
};
