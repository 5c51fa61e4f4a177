#!/usr/bin/env bash
# Checks that a fresh machine gets everything the build uses from tools/packages.sh: every
# header the build included and every library it linked from outside the project must belong
# to a package of that list, or to a package one of them depends on (directly or further
# down, as installed here). Reports the packages that are missing and fails.
#
#   tools/check_packages.sh [build folder]     (after a build; default: build/)
#
# The headers come from the build's dependency log (ninja -t deps), the libraries from its
# link commands, and their packages from dpkg.
set -euo pipefail
OVRIM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$OVRIM_ROOT/tools/packages.sh"
dir=$(cd "${1:-$OVRIM_ROOT/build}" && pwd)
[ -f "$dir/build.ninja" ] || { echo "check_packages: $dir holds no Ninja build" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ovrim-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Headers: what each object was compiled from, relative paths taken from the build folder.
ninja -C "$dir" -t deps | awk '/^    / { sub(/^ +/, ""); print }' | sort -u >"$work/deps"
(cd "$dir" && tr '\n' '\0' <"$work/deps" | xargs -0 -r realpath -m -s --) >"$work/headers"

# Libraries: the files on the link lines, and -lname looked up as the linker does (the
# command's -L folders first, then the compiler's own search path).
search_dirs=$("${CXX:-c++}" -print-search-dirs | sed -n 's/^libraries: =//p')
: >"$work/libraries"
while IFS= read -r line; do
  case " $line " in *" -c "*) continue ;; esac
  case " $line " in *" -o "*) ;; *) continue ;; esac
  read -r -a words <<<"$line"
  ldirs=()
  for w in "${words[@]}"; do
    case $w in -L?*) ldirs+=("${w#-L}") ;; esac
  done
  for w in "${words[@]}"; do
    case $w in
      /*.so | /*.so.* | /*.a) echo "$w" >>"$work/libraries" ;;
      -l?*)
        name=${w#-l} found=
        IFS=: read -r -a defaults <<<"$search_dirs"
        for d in "${ldirs[@]}" "${defaults[@]}"; do
          for f in "$d/lib$name.so" "$d/lib$name.a"; do
            if [ -e "$f" ]; then found=$f; break 2; fi
          done
        done
        if [ -n "$found" ]; then realpath -m -s -- "$found" >>"$work/libraries"
        else echo "-l$name" >>"$work/unresolved"; fi
        ;;
    esac
  done
done < <(ninja -C "$dir" -t commands)

sort -u "$work/headers" "$work/libraries" | grep -v -e "^$OVRIM_ROOT/" -e "^$dir/" >"$work/files" || true

# Each file's packages. Debian 12 merged /lib into /usr/lib: dpkg may know a file under
# either name, or only under the name its symbolic link points to.
owners() {
  xargs -r dpkg-query -S 2>/dev/null <"$1" | awk '
    /^diversion by / { next }
    { i = index($0, ": "); pkgs = substr($0, 1, i - 1); path = substr($0, i + 2)
      gsub(/:[a-z0-9_]+/, "", pkgs); gsub(/ /, "", pkgs); print path "\t" pkgs }' || true
}
owners "$work/files" >"$work/owned"
cut -f1 "$work/owned" | sort -u >"$work/found"
comm -23 "$work/files" "$work/found" >"$work/unowned"
: >"$work/aliases"
while IFS= read -r f; do
  for alt in "$(readlink -f -- "$f")" "${f#/usr}" "/usr$f"; do
    [ "$alt" != "$f" ] && printf '%s\t%s\n' "$f" "$alt" >>"$work/aliases"
  done
done <"$work/unowned"
cut -f2 "$work/aliases" | sort -u >"$work/alias-paths"
owners "$work/alias-paths" >"$work/alias-owned"
# file <tab> packages, for every file, under its own name or an alias.
awk -F'\t' 'FILENAME == ARGV[1] { owner[$1] = $2; next }
            FILENAME == ARGV[2] { if (!($1 in done) && ($2 in owner)) { print $1 "\t" owner[$2]; done[$1] = 1 } }' \
  "$work/alias-owned" "$work/aliases" >>"$work/owned"

# The packages the list brings: its own and, through Pre-Depends and Depends, every installed
# package they pull in. Of alternatives ("a | b") and virtual packages, whichever is installed.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
  awk -F'\t' '$1 ~ /^ii/ { print $2 "\t" $3 "\t" $4 }' >"$work/installed"
printf '%s\n' "${OVRIM_PACKAGES[@]}" >"$work/listed"
awk -F'\t' '
  function clean(name) { sub(/\(.*$/, "", name); sub(/:.*$/, "", name); gsub(/ /, "", name); return name }
  FILENAME == ARGV[1] {
    deps[$1] = $3
    n = split($2, p, ",")
    for (i = 1; i <= n; i++) { v = clean(p[i]); if (v != "") providers[v] = providers[v] " " $1 }
    next
  }
  { queue[++tail] = $1 }
  END {
    for (head = 1; head <= tail; head++) {
      pkg = queue[head]
      if (pkg in seen) continue
      seen[pkg] = 1
      print pkg
      n = split(deps[pkg], d, ",")
      for (i = 1; i <= n; i++) {
        m = split(d[i], alts, "|")
        for (j = 1; j <= m; j++) {
          name = clean(alts[j])
          if (name == "") continue
          if (name in deps) queue[++tail] = name
          k = split(providers[name], pv, " ")
          for (x = 1; x <= k; x++) queue[++tail] = pv[x]
        }
      }
    }
  }' "$work/installed" "$work/listed" | sort -u >"$work/brought"

# Files whose packages the list does not bring, grouped by package.
awk -F'\t' '
  FILENAME == ARGV[1] { brought[$1] = 1; next }
  FILENAME == ARGV[2] {
    n = split($2, p, ",")
    for (i = 1; i <= n; i++) if (p[i] in brought) next
    missing[$2]++
    if (!($2 in example)) example[$2] = $1
    next
  }
  END { for (pkg in missing) printf "%s\t%d\t%s\n", pkg, missing[pkg], example[pkg] }' \
  "$work/brought" "$work/owned" | sort >"$work/missing"
cut -f1 "$work/owned" | sort -u | comm -23 "$work/files" - >"$work/orphans"

failed=0
while IFS=$'\t' read -r pkg count example; do
  echo "Missing in tools/packages.sh: $pkg ($count file(s), e.g. $example)" >&2
  failed=1
done <"$work/missing"
while IFS= read -r f; do
  echo "Used by the build but from no package: $f" >&2
  failed=1
done <"$work/orphans"
if [ -s "$work/unresolved" ]; then
  sort -u "$work/unresolved" | while IFS= read -r l; do echo "The linker finds no library for $l" >&2; done
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "Packages: the $(wc -l <"$work/files") headers and libraries from outside the project come from tools/packages.sh"
