#!/bin/sh
# What `make install` puts on a system: this build installed with cmake into a temporary DESTDIR.
#   install_test.sh <cmake> <build dir> <native source dir> [desktop-file-validate]
set -eu
cmake="$1" build="$2" native="$3" validate="${4:-}"
dest="${TMPDIR:-/tmp}/install"
prefix=/opt/pravik
rm -rf "$dest"
DESTDIR="$dest" "$cmake" --install "$build" --prefix "$prefix" >/dev/null

found="$(cd "$dest" && find . ! -type d | sort)"
expected="./opt/pravik/bin/pravik
./opt/pravik/share/applications/com.ostrel.pravik.desktop
./opt/pravik/share/icons/hicolor/128x128/apps/com.ostrel.pravik.png
./opt/pravik/share/icons/hicolor/256x256/apps/com.ostrel.pravik.png
./opt/pravik/share/icons/hicolor/32x32/apps/com.ostrel.pravik.png"
if [ "$found" != "$expected" ]; then
  printf 'installed files:\n%s\nexpected:\n%s\n' "$found" "$expected"
  exit 1
fi
[ -x "$dest$prefix/bin/pravik" ] || { echo "the program is not executable"; exit 1; }

entry="$dest$prefix/share/applications/com.ostrel.pravik.desktop"
for line in "Type=Application" "Name=PRAVIK" \
    "Comment=A super light weight League of Legends companion" \
    "Exec=\"$prefix/bin/pravik\"" "Icon=com.ostrel.pravik" "StartupWMClass=com.ostrel.pravik"; do
  grep -qxF "$line" "$entry" || { echo "the desktop entry lacks the line $line:"; cat "$entry"; exit 1; }
done
if [ -n "$validate" ]; then "$validate" "$entry"; fi

for pair in 32x32:32x32 128x128:128x128 256x256:128x128@2x; do
  size="${pair%%:*}" file="${pair#*:}"
  icon="$dest$prefix/share/icons/hicolor/$size/apps/com.ostrel.pravik.png"
  cmp "$icon" "$native/icons/$file.png"
  # The PNG header's width and height (bytes 17 to 24) match the theme folder.
  dimensions="$(od -An -tu1 -j16 -N8 "$icon" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')"
  [ "$dimensions" = "$size" ] || { echo "$file.png is $dimensions, installed as $size"; exit 1; }
done
rm -rf "$dest"
echo "install: $(echo "$found" | wc -l) files"
