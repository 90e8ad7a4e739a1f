// Two byte arrays taken in turn for data that the renderer reads every time it changes. The
// renderer keeps a reference to the array it was last handed until it takes the next one, so
// a refill writes into the other array in place: once both have grown to what a frame needs,
// no refill allocates.
#ifndef QUORBEL_UI_VIEW3D_DOUBLEBUFFER_H_
#define QUORBEL_UI_VIEW3D_DOUBLEBUFFER_H_

#include <QByteArray>

namespace quorbel {

class DoubleBuffer {
 public:
  /// The array to fill next, emptied, its room kept.
  QByteArray& Refill() {
    // The renderer holds the array last handed out (it is shared) until it has taken the
    // one after; an array that is ours alone is written again.
    if (!arrays_[current_].isDetached()) current_ ^= 1;
    QByteArray& array = arrays_[current_];
    array.resize(0);
    return array;
  }
  /// The array last handed out by Refill: to go on filling, or to hand to the renderer.
  QByteArray& Current() { return arrays_[current_]; }

 private:
  QByteArray arrays_[2];
  int current_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_DOUBLEBUFFER_H_
