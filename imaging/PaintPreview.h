#pragma once

class QPainter;

namespace lmx {

class DecodedImage;

// The dialogs' preview square: a white side x side square at (left, top), then the picture
// fitted into it (FitIntoSquare) with smooth stretching. An empty image leaves the square blank.
void paintPreview(QPainter& painter, const DecodedImage& image, int side, int left, int top);

} // namespace lmx
