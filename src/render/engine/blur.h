#pragma once

#include "render/engine/image.h"

#include <QPointF>

// Blurs keep the size of their input: what the blur spreads beyond the edges is cut off, and
// what lies outside is read as `edge` says. To keep the whole spread of a shape, pad the input
// first (crop with a larger rectangle) by blurMargin or the blur's radius.
namespace brimlet::engine {

// How far a Gaussian of `sigma` visibly spreads: 3 sigma, rounded up.
int blurMargin(double sigma);

// A Gaussian blur of standard deviation `sigma` pixels. Large sigmas use three box passes, whose
// sum matches the Gaussian's variance; small ones an exact kernel. A sigma of 0 or less returns
// the input.
Image gaussianBlur(const Image& source, double sigma, Edge edge = Edge::transparent);
Mask gaussianBlur(const Mask& source, double sigma, Edge edge = Edge::transparent);

// A directional blur: every pixel becomes the average along the line through it at `angle`
// (radians, from +x towards +y, so clockwise on the screen), `radius` pixels to either side. A
// radius of 0 or less returns the input.
Image motionBlur(const Image& source, double radius, double angle, Edge edge = Edge::clamp);

// A zoom blur around `center`: every pixel becomes the average along the line from the centre
// through it, over a length that grows with the distance from the centre and reaches `amount`
// pixels at the image corner farthest from it, centred on the pixel, as if the picture had been
// zoomed while it was taken. An amount of 0 or less returns the input.
Image zoomBlur(const Image& source, QPointF center, double amount, Edge edge = Edge::clamp);

}  // namespace brimlet::engine
