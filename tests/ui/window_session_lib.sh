# Shared by the window's session scripts: the network namespace, the peers and their FIFOs
# (tests/net/peer_e2e_lib.sh), a private display inside the namespace, the window, and a
# person's ways with it: clicks, typing, pictures of the window and reading them back.
source "$(dirname "${BASH_SOURCE[0]}")/../net/peer_e2e_lib.sh"
tavro=$1
source "$(dirname "${BASH_SOURCE[0]}")/window_display_lib.sh"
