#!/usr/bin/env bash
# Installs the Debian packages TAVRO needs: "run" (the default) what building and running it
# need, "test" those and what the tests need on top. Idempotent: prints nothing and touches
# nothing when every package is present.
set -euo pipefail

# One group a line, so that lists added beside each other merge without conflicts.
run_packages=(
  # build
  cmake g++ ninja-build pkg-config
  # libraries
  libsodium-dev libb2-dev libicu-dev
  libimgui-dev libsdl2-dev libgl-dev libstb-dev fonts-dejavu-core fonts-symbola
  # the installed fonts behind the built-in ones: found through fontconfig; Chinese, Japanese
  # and Korean from WenQuanYi Micro Hei (5 MB)
  libfontconfig-dev fonts-wqy-microhei
  libturbojpeg0-dev libjpeg62-turbo-dev
  libcurl4-openssl-dev nlohmann-json3-dev
  libx11-dev libxext-dev libxtst-dev libxrandr-dev
  # the X core fonts of the error box
  xfonts-base
  # asking for administrator rights (and the polkit service behind it)
  pkexec
  # running without a display
  xvfb xauth
)
test_packages=(
  # the fuzz targets
  clang libclang-rt-14-dev
  # the code's layout checked against .clang-format
  clang-format
  # unit tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xdotool x11-utils file iproute2 wireguard-go wireguard-tools nftables libcpp-httplib-dev inotify-tools
  # full screen (a window manager), the clipboard, reading the window's texts off a
  # screenshot, pictures, pings and the test relay's certificates
  x11-xserver-utils openbox xclip tesseract-ocr imagemagick iputils-ping openssl ca-certificates
  # a real impaired link between two test PCs (a switch and a delaying, lossy wire)
  vde2 vde-switch
  # the partner's desktop of the impaired-link measurement: terminals on a photo-like picture
  xterm
  # reading chat in Polish, Greek, Russian and Chinese
  tesseract-ocr-pol tesseract-ocr-ell tesseract-ocr-rus tesseract-ocr-chi-sim
  # building a copy of the checkout as the run script's test does
  git
  # the README's ufw rule tried between two test PCs (ufw stays off on this machine: the test
  # runs it only in the PCs' namespaces, over copies of its files)
  ufw
)

case ${1:-run} in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

# One query for all of them: a package that dpkg does not know has no line.
installed=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null | awk '$1 == "installed" { print $2 }' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF -- "$p" <<<"$installed" || missing+=("$p")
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
