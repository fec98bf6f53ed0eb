#include "ui/content_frame.h"

#include "ui/theme.h"

namespace tavro::ui {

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
  painter_->AddRectFilled(rect.min, rect.max, rgb(style_.fill), style_.rounding, style_.corners);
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
