#!/usr/bin/env bash
# Installs what building, running and testing Davu ROR needs on Debian 12,
# only the packages that are missing, with sudo only when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev qt6-multimedia-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev qt6-qpa-plugins
  # PDF engine and what its static libraries link against
  libmupdf-dev libharfbuzz-dev libfreetype-dev libjbig2dec0-dev libjpeg-dev
  libopenjp2-7-dev libgumbo-dev libmujs-dev zlib1g-dev
  # text recognition
  libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-vie
  # audio
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  # fonts
  fonts-urw-base35 fonts-liberation2 fonts-noto-color-emoji fonts-dejavu-core
  # handwriting fonts for typed signatures
  fonts-dancingscript fonts-kristi fonts-kaushanscript fonts-comic-neue fonts-humor-sans
  fonts-adf-baskervald
  # HEIC images; TIFF and WebP image readers for Qt
  libheif-dev qt6-image-formats-plugins
  # handing prints to the system's print service
  libcups2-dev
  # libraries used by our code and tests
  libicu-dev nlohmann-json3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  # SHA-256 with the processor's SHA instructions (libcrypto, linked statically)
  libssl-dev
  # running windows without a display, and outside PDF checkers
  xvfb xauth qpdf mupdf-tools poppler-utils ghostscript img2pdf python3-docx unzip python3
  # checks recorded voice notes (ffprobe)
  ffmpeg
  # kills a save at a chosen system call (the killed-save tests)
  strace
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# pdf.js, one more outside reader for the tests, where Node.js and npm are.
# Elsewhere the tests leave it out; on CI (CI=true) they fail without it, so
# an install that fails there stops the set-up here, where it says why.
ci=$(printf '%s' "${CI:-}" | tr -d '[:space:]' | tr '[:upper:]' '[:lower:]')
if command -v node >/dev/null && command -v npm >/dev/null \
  && [[ ! -f tools/pdfjs/node_modules/pdfjs-dist/package.json ]]; then
  echo "Installing pdf.js for the tests"
  if ! npm ci --prefix tools/pdfjs --omit=optional --no-audit --no-fund --loglevel=error; then
    if [[ $ci == true || $ci == 1 || $ci == yes ]]; then
      echo "pdf.js could not be installed (npm ci in tools/pdfjs failed), and with CI set the tests need it" >&2
      exit 1
    fi
    echo "pdf.js could not be installed: the tests leave it out"
  fi
fi
