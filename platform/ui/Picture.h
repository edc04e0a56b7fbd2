// A picture control: shows a device-independent bitmap at its top-left
// corner. The pixels belong to the program and must outlive the picture's
// use of them.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Dib.h"

#include <optional>

namespace ui {

class Picture : public Control {
public:
    explicit Picture(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;

    void setImage(const DibView& image);
    void clearImage();
    const DibView* image() const { return m_image ? &*m_image : nullptr; }

    bool isOwnerDrawn() const override { return true; }
    /// The image at (0, 0), or nothing.
    void paint(Painter& painter) override;

private:
    std::optional<DibView> m_image;
};

} // namespace ui
