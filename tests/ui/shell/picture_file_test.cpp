#include "ui/shell/picture_file.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <vector>

#include "support/temp_dir.h"

namespace tavro::ui {
namespace {

TEST(PictureFormatForPath, TheExtensionNamesTheFormatInAnyCase) {
  const std::vector<std::pair<std::string, std::optional<PictureFormat>>> cases = {
      {"a.png", PictureFormat::Png},
      {"a.PNG", PictureFormat::Png},
      {"a.apng", PictureFormat::Png},
      {"a.jpg", PictureFormat::Jpeg},
      {"a.JpEg", PictureFormat::Jpeg},
      {"a.jfif", PictureFormat::Jpeg},
      {"a.bmp", PictureFormat::Bmp},
      {"dir.png/a.BMP", PictureFormat::Bmp},
      {"a.gif", std::nullopt},
      {"a", std::nullopt},
      {"a.png.txt", std::nullopt},
      {".png", std::nullopt},
      {"a.", std::nullopt},
      {"a.pn", std::nullopt},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(picture_format_for_path(path), expected) << path;
}

class WritePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    image.width = 7;
    image.height = 5;
    for (std::uint32_t i = 0; i < image.width * image.height; ++i) {
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(i * 7), 100, 200, 255});
    }
  }
  testing::TempDir scratch;
  std::filesystem::path folder = scratch.path();
  RgbaImage image;
};

TEST_F(WritePicture, EachFormatReadsBackAtItsSize) {
  for (const char* name : {"a.png", "b.JPG", "c.bmp"}) {
    std::filesystem::path path = folder / name;
    ASSERT_TRUE(write_picture(path, image).has_value()) << name;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << name;
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);
    if (std::string(name) != "b.JPG") {
      EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + image.pixels.size()), image.pixels) << name;
    }
    stbi_image_free(pixels);
  }
}

TEST_F(WritePicture, NoFormatOrNoFolderGivesATextAndNoFile) {
  for (const char* name : {"a.gif", "noextension"}) {
    auto written = write_picture(folder / name, image);
    ASSERT_FALSE(written.has_value()) << name;
    EXPECT_FALSE(written.error().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / name));
  }
  auto written = write_picture(folder / "missing" / "a.png", image);
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("missing"), std::string::npos);
}

TEST_F(WritePicture, AnEmptyPictureIsRefused) {
  EXPECT_FALSE(write_picture(folder / "a.png", RgbaImage{}).has_value());
  EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));
}

}  // namespace
}  // namespace tavro::ui
