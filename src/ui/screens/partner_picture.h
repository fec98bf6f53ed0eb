#pragma once
// The partner's latest picture, moved out of the shared session state and uploaded into the
// one "remote" texture.
#include <cstdint>
#include <optional>

#include "net/session_shared.h"
#include "ui/shell/gui_context.h"

namespace tavro::ui {

struct App;

// The picture when frame_seq moved since last_seq (which then follows it), leaving none in
// the state; none when it did not move or the picture was taken already.
std::optional<net::RemoteFrame> take_new_frame(net::SessionState& state, std::uint64_t& last_seq);

// While controlling: a new picture replaces the texture's contents (made on the first one).
void take_partner_picture(App& app, GuiContext& context);

}  // namespace tavro::ui
