// Picture controls.
#include "platform/ui/Picture.h"

#include "platform/ui/Painter.h"

namespace ui {

Picture::Picture(ControlTemplate definition) : Control(std::move(definition)) {}

bool Picture::accepts(ControlKind kind) const {
    return kind == ControlKind::Picture;
}

void Picture::setImage(const DibView& image) {
    // Copies the view, not the pixels: the caller's DibView object may be a temporary, but the
    // pixels must remain until clearImage or another setImage.
    m_image = image;
    invalidate();
}

void Picture::clearImage() {
    m_image.reset();
    invalidate();
}

void Picture::paint(Painter& painter) {
    if (m_image)
        painter.drawImage({0, 0}, *m_image);
}

} // namespace ui
