/*
 * Paints a button from one of four pictures chosen by its state, then its text in a colour and
 * font chosen the same way. The label's face is the picture's own rectangle when it fits the
 * button, otherwise the whole button. CaptionRoom measures the face, CurrentFont shrinks the font
 * to fit it, and CaptionRect places the text through PlaceText. Hover is kept in hovering_: it is
 * set on enter only while enabled, and cleared on leave or when disabled. Every setter repaints.
 */
#include "controls/t_button_picture.h"

#include <QEvent>
#include <QPainter>

#include "controls/skin_font.h"

CTButtonPicture::CTButtonPicture(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void CTButtonPicture::SetImages(const QString& normal, const QString& hover, const QString& pressed,
                                const QString& disabled) {
  const QString paths[4] = {normal, hover, pressed, disabled};
  // All four are cleared first, so the pictures after a failed load stay null rather than keeping
  // old ones.
  for (auto& picture : pictures_) picture = QPixmap();
  for (int i = 0; i < 4; ++i) {
    if (!pictures_[i].load(paths[i])) break;
  }
  update();
}

void CTButtonPicture::SetTextColours(const QColor& normal, const QColor& highlight) {
  normalColour_ = normal;
  highlightColour_ = highlight;
  update();
}

void CTButtonPicture::SetDisabledTextColour(const QColor& colour) {
  disabledColour_ = colour;
  update();
}

void CTButtonPicture::SetFontSpec(const QString& face, int weight, int height) {
  face_ = face;
  weight_ = weight;
  height_ = height;
  update();
}

void CTButtonPicture::SetPlacement(int placement, int offset) {
  placement_ = placement;
  offset_ = offset;
  update();
}

void CTButtonPicture::SetSelected(bool selected) {
  selected_ = selected;
  update();
}

CTButtonPicture::DrawState CTButtonPicture::CurrentDrawState() const {
  // Disabled wins over pressed, and pressed over hover.
  if (!isEnabled()) return kDisabled;
  if (isDown()) return kPressed;
  if (hovering_) return kHover;
  return kNormal;
}

const QPixmap& CTButtonPicture::CurrentPicture() const {
  // A selected button uses the pressed picture even when disabled.
  if (selected_) return pictures_[kPressed];
  return pictures_[CurrentDrawState()];
}

QColor CTButtonPicture::CurrentTextColour() const {
  // A selected but disabled button falls through to the disabled colour.
  if (selected_ && isEnabled()) return highlightColour_;
  switch (CurrentDrawState()) {
    case kNormal:
      return normalColour_;
    case kHover:
    case kPressed:
      return highlightColour_;
    case kDisabled:
      return disabledColour_;
  }
  // Reached only for a value outside the enum.
  return normalColour_;
}

QFont CTButtonPicture::CurrentFont() const {
  // Selection forces bold. The size shrinks one pixel at a time from the size the font resolves
  // to: height 16 gives 14 pixels, and a label 100 wide at 14 with room 88 is tried at 13, 12 and
  // so on, stopping at 8 even if it still does not fit.
  QFont font = SkinFont(face_, selected_ ? 700 : weight_, height_);
  if (text().isEmpty()) return font;
  const int room = CaptionRoom();
  int size = QFontInfo(font).pixelSize();
  while (size > kMinCaptionPixelSize && QFontMetrics(font).horizontalAdvance(text()) > room) {
    font.setPixelSize(--size);
  }
  return font;
}

QRect CTButtonPicture::FaceRect() const {
  const QPixmap& picture = CurrentPicture();
  // A null picture, or one larger than the button, makes the whole button the face.
  if (!picture.isNull() && picture.width() <= width() && picture.height() <= height()) {
    return QRect(QPoint(0, 0), picture.size());
  }
  return rect();
}

int CTButtonPicture::CaptionRoom() const {
  constexpr int kCaptionMargin = 6;
  int room = FaceRect().width() - 2 * kCaptionMargin;
  // E.g. a 100-wide face leaves 88; left or right placement with offset 10 leaves 76.
  if (placement_ == kPlaceLeft || placement_ == kPlaceRight) room -= offset_ + 2;
  return room;
}

QRect CTButtonPicture::CaptionRect() const {
  const QFontMetrics metrics(CurrentFont());
  const QSize extent(metrics.horizontalAdvance(text()), metrics.height());
  const QRect face = FaceRect();
  return QRect(face.topLeft() + PlaceText(placement_, face.size(), extent, offset_), extent);
}

QSize CTButtonPicture::sizeHint() const {
  // Without a normal picture the button suggests 80×28.
  if (!pictures_[kNormal].isNull()) return pictures_[kNormal].size();
  return QSize(80, 28);
}

void CTButtonPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPixmap& picture = CurrentPicture();
  if (!picture.isNull()) {
    if (picture.width() <= width() && picture.height() <= height()) {
      painter.drawPixmap(0, 0, picture);
    } else {
      // A picture larger than the button is stretched to fit it.
      painter.drawPixmap(rect(), picture);
    }
  }
  if (text().isEmpty()) return;
  painter.setFont(CurrentFont());
  painter.setPen(CurrentTextColour());
  painter.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void CTButtonPicture::enterEvent(QEnterEvent* event) {
  if (isEnabled()) {
    // A disabled button never enters the hover state.
    hovering_ = true;
    update();
  }
  QAbstractButton::enterEvent(event);
}

void CTButtonPicture::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void CTButtonPicture::changeEvent(QEvent* event) {
  // Disabling drops hover, so a re-enabled button starts in its normal state until the mouse
  // enters again.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) hovering_ = false;
  QAbstractButton::changeEvent(event);
}
