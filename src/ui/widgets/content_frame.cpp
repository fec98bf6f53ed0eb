#include "ui/widgets/content_frame.h"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/widgets/theme.h"

namespace tavro::ui {
namespace {

// As AddRectFilled with rounding, but as three rectangles and a small fan a rounded corner:
// one fan over the whole shape has triangles that each span most of it, and the software
// drawing layer visits every pixel of each triangle's bounding box.
void fill_rounded_rect(ImDrawList& painter, ImVec2 min, ImVec2 max, ImU32 colour, float rounding, ImDrawFlags corners) {
  float r = std::min({rounding, (max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f});
  if ((corners & ImDrawFlags_RoundCornersMask_) == 0) corners |= ImDrawFlags_RoundCornersAll;
  if (r <= 0.5f || (corners & ImDrawFlags_RoundCornersNone) != 0) {
    painter.AddRectFilled(min, max, colour);
    return;
  }
  // Each corner's quarter circle about its centre (angles in twelfths of a turn, 0 pointing right).
  struct Corner {
    ImDrawFlags flag;
    ImVec2 centre;
    int from, to;
  };
  const Corner each[] = {{ImDrawFlags_RoundCornersTopLeft, ImVec2(min.x + r, min.y + r), 6, 9},
                         {ImDrawFlags_RoundCornersTopRight, ImVec2(max.x - r, min.y + r), 9, 12},
                         {ImDrawFlags_RoundCornersBottomRight, ImVec2(max.x - r, max.y - r), 0, 3},
                         {ImDrawFlags_RoundCornersBottomLeft, ImVec2(min.x + r, max.y - r), 3, 6}};
  for (const Corner& corner : each) {
    if ((corners & corner.flag) == 0) continue;
    painter.PathLineTo(corner.centre);
    painter.PathArcToFast(corner.centre, r, corner.from, corner.to);
    painter.PathFillConvex(colour);
  }
  // The rectangles come after the fans and reach a point into the corners: a fan's
  // anti-aliased edges along its straight sides, the fill blended over itself, would leave a
  // faint seam of not quite the fill's colour.
  constexpr float kOverlap = 1.0f;
  auto inset = [&](ImDrawFlags corner) { return (corners & corner) != 0 ? r - kOverlap : 0.0f; };
  painter.AddRectFilled(ImVec2(min.x + inset(ImDrawFlags_RoundCornersTopLeft), min.y),
                        ImVec2(max.x - inset(ImDrawFlags_RoundCornersTopRight), min.y + r), colour);
  painter.AddRectFilled(ImVec2(min.x, min.y + r - kOverlap), ImVec2(max.x, max.y - r + kOverlap), colour);
  painter.AddRectFilled(ImVec2(min.x + inset(ImDrawFlags_RoundCornersBottomLeft), max.y - r),
                        ImVec2(max.x - inset(ImDrawFlags_RoundCornersBottomRight), max.y), colour);
}

}  // namespace

ContentFrame::ContentFrame(const ContentFrameStyle& style)
    : style_(style), painter_(ImGui::GetWindowDrawList()), start_(ImGui::GetCursorScreenPos()) {
  splitter_.Split(painter_, 2);
  splitter_.SetCurrentChannel(painter_, 1);
  ImGui::SetCursorScreenPos(ImVec2(start_.x + style_.margin.x, start_.y + style_.margin.y));
  ImGui::BeginGroup();
}

ScreenRect ContentFrame::finish() {
  finished_ = true;
  ImGui::EndGroup();
  ImVec2 content_max = ImGui::GetItemRectMax();
  ScreenRect rect{start_, ImVec2(content_max.x + style_.margin.x, content_max.y + style_.margin.y)};
  splitter_.SetCurrentChannel(painter_, 0);
  fill_rounded_rect(*painter_, rect.min, rect.max, rgb(style_.fill), style_.rounding, style_.corners);
  if (style_.border) {
    painter_->AddRect(rect.min, rect.max, rgb(*style_.border), style_.rounding, style_.corners, 1.0f);
  }
  splitter_.Merge(painter_);
  // The frame takes its whole rectangle in the layout, margins included.
  ImGui::SetCursorScreenPos(rect.min);
  ImGui::Dummy(ImVec2(rect.max.x - rect.min.x, rect.max.y - rect.min.y));
  return rect;
}

ContentFrame::~ContentFrame() {
  if (!finished_) finish();
}

}  // namespace tavro::ui
