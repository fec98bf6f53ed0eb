#include "ui/partner_picture.h"

#include "base/crash.h"
#include "base/log.h"
#include "ui/app.h"

namespace tavro::ui {

std::optional<net::RemoteFrame> take_new_frame(net::SessionState& state, std::uint64_t& last_seq) {
  if (state.frame_seq == last_seq) return std::nullopt;
  last_seq = state.frame_seq;
  std::optional<net::RemoteFrame> frame = std::move(state.frame);
  state.frame.reset();
  return frame;
}

void take_partner_picture(App& app, GuiContext& context) {
  // The conversion and upload happen under the lock, as the picture moves out of the record.
  std::optional<std::string> failure = app.session->with([&](net::SessionState& state) -> std::optional<std::string> {
    std::optional<net::RemoteFrame> frame = take_new_frame(state, app.last_frame_seq);
    if (!frame) return std::nullopt;
    if (frame->rgba.size() != frame->width * frame->height * 4) fail_invariant("partner picture size");
    RgbaImage image{static_cast<std::uint32_t>(frame->width), static_cast<std::uint32_t>(frame->height),
                    std::move(frame->rgba)};
    app.picture_size = ImVec2(static_cast<float>(image.width), static_cast<float>(image.height));
    // A picture of another size gets a new texture, made before the old one goes.
    auto texture = app.remote_texture ? context.update_texture(*app.remote_texture, image) : context.create_texture(image);
    if (texture) {
      app.remote_texture = *texture;
      return std::nullopt;
    }
    // The view waits for the next picture and forwards nothing meanwhile.
    if (app.remote_texture) context.release_texture(*app.remote_texture);
    app.remote_texture.reset();
    return texture.error();
  });
  if (failure && !app.texture_failure_logged) {
    log_line("could not show the partner's picture: " + *failure);
    app.texture_failure_logged = true;
  }
}

}  // namespace tavro::ui
