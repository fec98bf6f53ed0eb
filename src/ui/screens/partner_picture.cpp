#include "ui/screens/partner_picture.h"

#include "base/crash.h"
#include "base/log.h"
#include "ui/screens/app.h"

namespace tavro::ui {

std::optional<net::RemoteFrame> take_new_frame(net::SessionState& state, std::uint64_t& last_seq) {
  if (state.frame_seq == last_seq) return std::nullopt;
  last_seq = state.frame_seq;
  std::optional<net::RemoteFrame> frame = std::move(state.frame);
  state.frame.reset();
  return frame;
}

void take_partner_picture(App& app, GuiContext& context) {
  // Only the move happens under the lock: the session thread takes it for every datagram.
  std::optional<net::RemoteFrame> frame =
      app.session->with([&](net::SessionState& state) { return take_new_frame(state, app.last_frame_seq); });
  if (!frame) return;
  if (frame->rgba.size() != frame->width * frame->height * 4) fail_invariant("partner picture size");
  RgbaImage image{static_cast<std::uint32_t>(frame->width), static_cast<std::uint32_t>(frame->height),
                  std::move(frame->rgba)};
  ControlSession& control = app.control_session;
  app.picture_size = ImVec2(static_cast<float>(image.width), static_cast<float>(image.height));
  // A picture of another size gets a new texture, made before the old one goes.
  auto texture = control.remote_texture ? context.update_texture(*control.remote_texture, image)
                                        : context.create_opaque_texture(image);
  // The texture holds the picture now: its bytes go back for a later one to be decoded into.
  app.session->with([&](net::SessionState& state) { state.spare_rgba = std::move(image.pixels); });
  if (texture) {
    control.remote_texture = *texture;
    return;
  }
  // The view waits for the next picture and forwards nothing meanwhile.
  if (control.remote_texture) context.release_texture(*control.remote_texture);
  control.remote_texture.reset();
  if (!control.texture_failure_logged) {
    log_line("could not show the partner's picture: " + texture.error());
    control.texture_failure_logged = true;
  }
}

}  // namespace tavro::ui
