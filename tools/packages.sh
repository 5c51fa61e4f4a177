# The Debian packages that building, running and testing need, in one list.
# Sourced by tools/run.sh and tools/test.sh.

OVRIM_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 libsodium-dev libpq-dev
  # The lists' search patterns, matched in time linear in the text.
  libre2-dev
  qt6-base-dev qt6-translations-l10n famfamfam-silk
  zlib1g-dev poppler-utils unzip libpugixml-dev libcurl4-openssl-dev
  # The carriers' web-service replies, read as JSON.
  nlohmann-json3-dev
  # The spreadsheet benchmark's reference: the same sheet through a general library.
  libxlsxwriter-dev
  # XML in other encodings than UTF-8, streamed (the reference chart's file), and xmllint for
  # the tests that check written files against their schemas.
  libxml2-dev libxml2-utils
  # The electronic invoices' rule sets (EN 16931 and the Dutch rules) are XSLT 2.0: the tests
  # run them, and the build compiles the Dutch Schematron, with Saxon-HE on a Java runtime.
  libsaxonhe-java openjdk-17-jre-headless
  # The end-to-end suite: a virtual screen with a window manager, the session and accessibility
  # buses, keyboard and mouse, screenshots, and Debian's own Python with its accessibility module.
  xvfb openbox xdotool x11-utils imagemagick dbus at-spi2-core python3 python3-pyatspi fonts-dejavu-core
  # The mail tests: a small SMTP server on the loopback address, and a throwaway certificate.
  python3-aiosmtpd openssl
  # The IBAN lengths' test compares our table with the public IBAN registry that this package
  # carries (stdnum/iban.dat); the program itself does not use it.
  python3-stdnum
  # Letters from .docx/.odt templates: the packages are opened and written with libzip (their
  # XML read with pugixml); the tests make templates and read results with the word processor,
  # and open the sheets we write with the spreadsheet program.
  libzip-dev libreoffice-writer-nogui libreoffice-calc-nogui
  # PDF files: the fonts Qt chose are found through fontconfig and embedded as subsets
  # (HarfBuzz's subsetter); the pages are compressed with libdeflate.
  libfontconfig-dev libharfbuzz-dev libdeflate-dev
  # Barcodes on labels and documents are made with libzint; the tests read them back with zbarimg.
  libzint-dev zbar-tools
)

# Installs the packages of the list that are not installed yet; as root directly, else with sudo.
install_packages() {
  local missing=() p
  for p in "${OVRIM_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local su=()
  [ "$(id -u)" -eq 0 ] || su=(sudo)
  echo "Installing: ${missing[*]}"
  "${su[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${su[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_build <build dir> [cmake options...]: configures (once) and builds the program with
# every core; the test programs are left to tools/test.sh.
configure_build() {
  local dir=$1; shift
  cmake -S "$OVRIM_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target ovrim
}
