// Painting the splash window.
#include "splash/SplashWindow.h"

#include "platform/ui/Painter.h"
#include "splash/CDib.h"

namespace qeltdll {

SplashWindow::SplashWindow(const CDIB& picture, const std::vector<std::string>& names,
                           const int& pending)
    : ui::Window("QELT Splash",
                 ui::WindowStyles{ui::WindowStyle::Popup} | ui::WindowStyle::DialogFrame |
                     ui::WindowStyle::ToolWindow | ui::WindowStyle::ClientEdge,
                 {kClientWidth, kClientHeight}),
      m_picture(picture), m_names(names), m_pending(pending) {}

// The picture's palette needs no realising here: displays are true colour,
// so the picture's own colours are drawn as they are.
void SplashWindow::paint(ui::Painter& painter) {
    painter.drawImage({0, 0}, m_picture.view());
    const ui::TextFormat format{ui::HAlign::Right, ui::VAlign::Top, ui::TextWrap::WordBreak,
                                ui::Ampersand::Literal};
    const ui::Font font;
    const ui::Size client = clientSize();
    int top = 0;
    for (std::size_t i = 0; i < m_names.size() && top < client.height; ++i) {
        bool marked = m_pending > 0 && i + 1 == m_names.size();
        ui::Color color = marked ? ui::Color::rgb(0, 0, 255) : ui::Color::rgb(0, 0, 0);
        top += painter.drawText(m_names[i], ui::Rect{0, top, client.width, client.height}, format,
                                color, font);
    }
}

} // namespace qeltdll
