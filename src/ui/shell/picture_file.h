#pragma once
// Window pictures saved to a file in the format the file name's extension names.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "ui/shell/image.h"

namespace tavro::ui {

enum class PictureFormat { Png, Jpeg, Bmp };

inline constexpr int kScreenshotJpegQuality = 75;

// png and apng: PNG; jpg, jpeg and jfif: JPEG; bmp: BMP; letter case ignored; else none.
std::optional<PictureFormat> picture_format_for_path(const std::filesystem::path& path);

// Writes the picture (8 bits per channel with alpha; JPEG drops the alpha) to the path.
std::expected<void, std::string> write_picture(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace tavro::ui
