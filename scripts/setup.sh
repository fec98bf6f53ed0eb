#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing TAVRO need.
# Idempotent: prints nothing and touches nothing when every package is present.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config clang libclang-rt-14-dev
  # libraries
  libsodium-dev libb2-dev libicu-dev
  libimgui-dev libsdl2-dev libgl-dev libstb-dev fonts-dejavu-core fonts-symbola
  # the installed fonts behind the built-in ones: found through fontconfig; Chinese, Japanese
  # and Korean from WenQuanYi Micro Hei (5 MB)
  libfontconfig-dev fonts-wqy-microhei
  libturbojpeg0-dev libjpeg62-turbo-dev
  libcurl4-openssl-dev nlohmann-json3-dev
  libx11-dev libxext-dev libxtst-dev libxrandr-dev
  # running without a display
  xvfb xauth
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  xdotool x11-utils file iproute2 wireguard-go wireguard-tools nftables libcpp-httplib-dev inotify-tools
  # the X core fonts of the error box, full screen (a window manager), the clipboard, reading
  # the window's texts off a screenshot, pictures, pings and the test relay's certificates
  xfonts-base x11-xserver-utils openbox xclip tesseract-ocr imagemagick iputils-ping openssl ca-certificates
  # a real impaired link between two test PCs (a switch and a delaying, lossy wire)
  vde2 vde-switch
  # the partner's desktop of the impaired-link measurement: terminals on a photo-like picture
  xterm
  # reading chat in Polish, Greek, Russian and Chinese
  tesseract-ocr-pol tesseract-ocr-ell tesseract-ocr-rus tesseract-ocr-chi-sim
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
