#include "ui/shell/picture_file.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavro::ui {
namespace {

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void append_to(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

std::expected<std::vector<std::uint8_t>, std::string> encode(PictureFormat format, const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.width > 65535 || image.height > 65535 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::unexpected(std::string("the picture has no usable size"));
  }
  std::vector<std::uint8_t> out;
  int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  int written = 0;
  switch (format) {
    case PictureFormat::Png:
      written = stbi_write_png_to_func(append_to, &out, width, height, 4, image.pixels.data(), width * 4);
      break;
    case PictureFormat::Jpeg:
      written = stbi_write_jpg_to_func(append_to, &out, width, height, 4, image.pixels.data(), kScreenshotJpegQuality);
      break;
    case PictureFormat::Bmp:
      written = stbi_write_bmp_to_func(append_to, &out, width, height, 4, image.pixels.data());
      break;
  }
  if (written == 0) return std::unexpected(std::string("the picture could not be encoded"));
  return out;
}

}  // namespace

std::optional<PictureFormat> picture_format_for_path(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty()) return std::nullopt;
  extension = lower_ascii(extension.substr(1));
  if (extension == "png" || extension == "apng") return PictureFormat::Png;
  if (extension == "jpg" || extension == "jpeg" || extension == "jfif") return PictureFormat::Jpeg;
  if (extension == "bmp") return PictureFormat::Bmp;
  return std::nullopt;
}

std::expected<void, std::string> write_picture(const std::filesystem::path& path, const RgbaImage& image) {
  std::optional<PictureFormat> format = picture_format_for_path(path);
  if (!format) {
    std::string extension = path.extension().string();
    if (extension.empty())
      return std::unexpected("the file name " + path.filename().string() + " has no picture extension");
    return std::unexpected("the picture format " + extension.substr(1) + " is not supported");
  }
  auto encoded = encode(*format, image);
  if (!encoded) return std::unexpected(encoded.error());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::unexpected("cannot create " + path.string() + ": " + std::strerror(errno));
  bool ok = std::fwrite(encoded->data(), 1, encoded->size(), file) == encoded->size();
  int error = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) return std::unexpected("cannot write " + path.string() + ": " + std::strerror(error));
  return {};
}

}  // namespace tavro::ui
