// The splash window: the picture at its natural size with the names of the
// announced programs written over it, right-aligned, one under the other;
// the last name blue while programs are still starting.
#pragma once

#include "platform/ui/Window.h"

#include <string>
#include <vector>

class CDIB;

namespace qeltdll {

class SplashWindow final : public ui::Window {
public:
    /// The picture's natural size.
    static constexpr int kClientWidth = 531;
    static constexpr int kClientHeight = 165;

    /// Paints `picture` and `names`; `pending` tells whether the last name
    /// is marked. All three are the library's and outlive the window.
    SplashWindow(const CDIB& picture, const std::vector<std::string>& names, const int& pending);

    void paint(ui::Painter& painter) override;

private:
    const CDIB& m_picture;
    const std::vector<std::string>& m_names;
    const int& m_pending;
};

} // namespace qeltdll
