#pragma once
// CBridgeFinishDlg: the bridge wizard's last step: a picture of the link and
// the words that the device is about to become a station. The wizard's
// button reads "Save" on this step.
//
// User-interface thread only.

#include "forms/child_form_dlg.h"

class CTButtonPicture;
class CTStatic;

class CBridgeFinishDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  CBridgeFinishDlg(const CApplicationApp& app, QSize size, QWidget* parent);

  CTButtonPicture* Picture() const { return picture_; }
  CTStatic* Text() const { return text_; }

 private:
  CTButtonPicture* picture_;
  CTStatic* text_;
};
