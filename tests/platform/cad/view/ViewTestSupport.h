// What the view tests share: a Qt application on the offscreen platform,
// small drawings, and pixels of a frame counted.
#pragma once

#include "tests/platform/cad/plot/DrawingFixture.h"

#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"

#include <QImage>

namespace view_test {

/// Starts the application once for the test program, on the offscreen
/// platform unless QELT_QT_TEST_PLATFORM names another to watch on.
void ensureApplication();

AcDbObjectId addLine(plot_test::DrawingFixture& d, AcGePoint3d a, AcGePoint3d b, int color = 256);
AcDbObjectId addCircle(plot_test::DrawingFixture& d, AcGePoint3d center, double radius);

/// Pixels in the rectangle (clipped to the image) that differ from the
/// background (the pixel at the given corner of the image, top left).
int inkIn(const QImage& image, int x0, int y0, int x1, int y1);
/// The columns of row y that carry ink: first and last, -1 when none.
std::pair<int, int> inkSpanOfRow(const QImage& image, int y);

} // namespace view_test
