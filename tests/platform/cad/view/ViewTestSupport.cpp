// The view tests' shared pieces.
#include "ViewTestSupport.h"

#include <QApplication>

#include <cstdlib>

namespace view_test {

void ensureApplication() {
    if (QApplication::instance() != nullptr)
        return;
    const char* watch = std::getenv("QELT_QT_TEST_PLATFORM");
    // Qt reads this variable while QApplication is constructed, so it has to be set first; the
    // final 1 replaces a value already in the environment. An empty override counts as none.
    setenv("QT_QPA_PLATFORM", watch && *watch ? watch : "offscreen", 1);
    // QApplication refers to argc and argv for as long as it lives, so they must outlast this
    // call.
    static int argc = 1;
    static char name[] = "test_view";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the test program
}

AcDbObjectId addLine(plot_test::DrawingFixture& d, AcGePoint3d a, AcGePoint3d b, int color) {
    auto* line = new AcDbLine(a, b);
    line->setColorIndex(static_cast<Adesk::UInt16>(color));
    return d.add(line);
}

AcDbObjectId addCircle(plot_test::DrawingFixture& d, AcGePoint3d center, double radius) {
    return d.add(new AcDbCircle(center, AcGeVector3d::kZAxis, radius));
}

int inkIn(const QImage& image, int x0, int y0, int x1, int y1) {
    // The corner must be blank in the frame, or blank pixels count as ink. x1 and y1 are excluded:
    // 0,0 to 10,10 covers 100 pixels.
    const QRgb background = image.pixel(0, 0);
    int ink = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x)
            ink += image.pixel(x, y) != background;
    return ink;
}

// Row y is not clipped, so it must lie inside the image. Ink in column 7 alone gives {7, 7}.
std::pair<int, int> inkSpanOfRow(const QImage& image, int y) {
    const QRgb background = image.pixel(0, 0);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != background) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace view_test
