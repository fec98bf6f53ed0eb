#pragma once
// A shared-memory segment the X server writes the screen's pixels into, read in place. With
// shared pixmaps the server copies the screen in bands and each band can be used as soon as it
// is there, while the server copies the next.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/x11_connection.h"

namespace tavro::platform {

class SharedImage {
 public:
  // Called with the number of leading rows of the image that hold the screen's pixels now.
  using RowsArrived = std::function<void(std::size_t rows)>;

  // None when the segment cannot be made or the server refuses it. Without `banded`, or when
  // the server offers no shared pixmaps, the screen is read whole.
  static std::unique_ptr<SharedImage> make(X11Connection& connection, std::size_t width, std::size_t height,
                                           bool banded);
  ~SharedImage();
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  std::size_t width() const { return static_cast<std::size_t>(image_->width); }
  std::size_t height() const { return static_cast<std::size_t>(image_->height); }
  bool banded() const { return pixmap_ != 0; }
  const std::uint8_t* pixels() const { return reinterpret_cast<const std::uint8_t*>(image_->data); }
  std::size_t row_bytes() const { return static_cast<std::size_t>(image_->bytes_per_line); }

  // Reads the screen's rectangle (of this image's size) at (x, y); false when reading failed,
  // after which the rows reported so far are not to be used.
  bool read(int x, int y, const RowsArrived& arrived);

 private:
  explicit SharedImage(X11Connection& connection) : connection_(connection) {}
  bool read_whole(int x, int y, const RowsArrived& arrived);
  bool read_in_bands(int x, int y, const RowsArrived& arrived);
  bool wait_for_copy(unsigned long request);

  struct ImageDeleter {
    void operator()(XImage* image) const;
  };

  X11Connection& connection_;
  XShmSegmentInfo segment_{};
  std::unique_ptr<XImage, ImageDeleter> image_;
  bool attached_ = false;
  Pixmap pixmap_ = 0;
  GC copy_gc_ = nullptr;
};

}  // namespace tavro::platform
