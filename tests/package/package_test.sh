#!/usr/bin/env bash
# Builds the Debian package from the targets already built, then checks it the
# way a user's machine would meet it: control fields, file list and
# permissions, the menu entry, the program started from an unpacked copy, the
# runtime packages it loads, the licences, and an install, upgrade and removal
# into a private root.
#
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION QML_DIR LICENCE_FILE...
set -uo pipefail

source_dir=$1
build_dir=$2
version=$3
qml_dir=$4
shift 4
licences=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs one named check; a check reports its own faults through fail.
check() {
  echo "--- $1"
  "$2"
}

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "FAIL: $1 is missing; scripts/setup installs it ($2)" >&2
    exit 1
  fi
}
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need desktop-file-validate desktop-file-utils
need lintian lintian
need appstreamcli appstream
need hardening-check devscripts
need checkbashisms devscripts
need man man-db
need dbus-daemon dbus
need xmllint libxml2-utils
need systemd-analyze systemd
need systemd-sysusers systemd

# CPack's own step would build every target first; the test packs what the
# build already made, so it stays quick and never races a running build.
echo "--- building the package"
if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" \
    >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
mapfile -t debs < <(find "$work/out" -maxdepth 1 -name '*.deb')
if [ "${#debs[@]}" -ne 1 ]; then
  cat "$work/cpack.log" >&2
  echo "FAIL: expected one .deb, found ${#debs[@]}" >&2
  exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
root="$work/root"
dpkg-deb -x "$deb" "$root"

field() { dpkg-deb -f "$deb" "$1"; }

# Package names of the Depends field, without versions; alternatives count.
declared_depends() {
  field Depends | tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/:any//' -e 's/^ *//' -e 's/ *$//' | grep -v '^$'
}

control_fields() {
  local name expected actual
  while IFS='|' read -r name expected; do
    actual=$(field "$name")
    [ "$actual" = "$expected" ] || fail "control field $name is '$actual', expected '$expected'"
  done <<EOF
Package|orlixvpn
Version|$version
Architecture|$arch
Section|net
Priority|optional
EOF
  [[ "$(field Maintainer)" =~ ^[^\<\>]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
  [[ "$(field Description)" == "VPN client for the OrlixVPN service"* ]] || fail "Description does not start with the summary"
  # The libraries the program links come from dpkg-shlibdeps: if it did not
  # run, these would be missing.
  local depends package
  depends=$(declared_depends)
  for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6quick6; do
    grep -qx "$package" <<<"$depends" || fail "Depends lacks $package (linked by the program): $(field Depends)"
  done
  # Loaded with dlopen by QtKeychain, so the linker cannot see it.
  grep -qx libsecret-1-0 <<<"$depends" || fail "Depends lacks libsecret-1-0, which QtKeychain opens at run time"
  for package in sing-box; do
    grep -qx "$package" <<<"$depends" && fail "Depends names the engine $package, which is installed separately"
  done
  # The engine service is reached over the system bus; the postinst makes the
  # engine's user with adduser where systemd-sysusers is missing.
  [[ ", $(field Depends), " == *", default-dbus-system-bus | dbus-system-bus, "* ]] ||
    fail "Depends does not name the system bus (default-dbus-system-bus | dbus-system-bus): $(field Depends)"
  grep -qx adduser <<<"$depends" || fail "Depends lacks adduser, which the postinst may run"
  [ "$(field Recommends)" = "polkitd, gnome-keyring | kwalletmanager, qt6-wayland" ] ||
    fail "Recommends is '$(field Recommends)'"
  [ "$(field Suggests)" = "sing-box" ] || fail "Suggests is '$(field Suggests)'"
}

# The maintainer scripts: a postinst, a prerm and a postrm and nothing else in
# the control archive (no triggers, no conffiles, nothing run before unpacking).
control_members() {
  local members
  members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's#^\./##' | grep -v '^$' | sort | tr '\n' ' ')
  [ "$members" = "control md5sums postinst postrm prerm " ] ||
    fail "control archive holds '$members', expected control, md5sums, postinst, postrm and prerm"
  local mode path
  while read -r mode _ _ _ _ path; do
    case "${path#./}" in
      postinst | postrm | prerm) [ "$mode" = "-rwxr-xr-x" ] || fail "$path has mode $mode, expected -rwxr-xr-x" ;;
    esac
  done < <(dpkg-deb --ctrl-tarfile "$deb" | tar -tv)
}

# A systemctl first on PATH (in $work/fakebin) that records its arguments in
# $work/systemctl.calls and fails, as it may on a broken system.
fake_systemctl() {
  mkdir -p "$work/fakebin"
  printf '#!/bin/sh\necho "$*" >>"%s"\nexit 1\n' "$work/systemctl.calls" >"$work/fakebin/systemctl"
  chmod +x "$work/fakebin/systemctl"
  rm -f "$work/systemctl.calls"
}

# The commands the scripts call, alone on PATH (in $work/scriptbin): each
# records its arguments in $work/script.calls (one line, its name first).
# Those that talk to systemd or stop a process fail, as they may on a broken
# system; getent finds no user; systemd-sysusers and adduser succeed.
fake_script_commands() {
  rm -rf "$work/scriptbin"
  mkdir -p "$work/scriptbin"
  local command status
  for command in systemctl deb-systemd-invoke start-stop-daemon getent systemd-sysusers adduser; do
    case "$command" in
      systemd-sysusers | adduser) status=0 ;;
      *) status=2 ;;
    esac
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit %s\n' "$command" "$work/script.calls" "$status" \
      >"$work/scriptbin/$command"
    chmod +x "$work/scriptbin/$command"
  done
}

# What the scripts do, for each argument dpkg passes them. The postinst makes
# the engine's user (systemd-sysusers, also into another root; adduser only on
# this system and only when the user is missing) and has a running systemd
# (faked by a folder standing in for /run/systemd/system) re-read its units
# after the unit came, as the postrm does after it went, never when dpkg
# installs into another root (DPKG_ROOT). The prerm of a removal stops the
# running engine service (through systemd, or by its program without
# systemd); an upgrade leaves it running. A failing systemctl or stop does not
# fail the package's installation or removal. The system bus needs no call:
# the dbus package's trigger on the folders of the bus files reloads it.
maintainer_scripts() {
  local control="$work/control" script
  mkdir -p "$control"
  dpkg-deb -e "$deb" "$control"
  for script in postinst prerm postrm; do
    [ "$(head -1 "$control/$script")" = "#!/bin/sh" ] || fail "$script does not start with #!/bin/sh"
    grep -qx 'set -e' "$control/$script" || fail "$script does not stop at the first failing command (set -e)"
    grep -q '#DEBHELPER#' "$control/$script" && fail "$script holds an unexpanded #DEBHELPER# token"
    grep -q '@[A-Z_]*@' "$control/$script" && fail "$script holds an unexpanded build setting"
    sh -n "$control/$script" || fail "$script is not valid sh"
    checkbashisms "$control/$script" >"$work/bashisms" 2>&1 || fail "$script uses bashisms: $(cat "$work/bashisms")"
    [ "$(grep -c '\[ -d /run/systemd/system \]' "$control/$script")" = 1 ] ||
      fail "$script does not ask once whether systemd runs ([ -d /run/systemd/system ])"
    sed "s#/run/systemd/system#$work/systemd-running#" "$control/$script" >"$work/$script"
  done

  local name argument old does running dpkg_root sysusers status calls expected what
  local reload="systemctl --system daemon-reload"
  local adduser="adduser --system --group --home /nonexistent --no-create-home --quiet orlixvpn-engine"
  local stop_without_systemd="start-stop-daemon --stop --quiet --oknodo --retry TERM/30/KILL/5 --exec /usr/lib/orlixvpn/orlixvpn-engine"
  # script|argument|second argument|what it does: setup (the user, then a
  # reload), reload, stop, nothing, or refused (exit 1 with a message)
  while IFS='|' read -r name argument old does; do
    for running in yes no; do
      for dpkg_root in "" "$work/otherroot"; do
        for sysusers in yes no; do
          fake_script_commands
          [ "$sysusers" = yes ] || rm "$work/scriptbin/systemd-sysusers"
          rm -f "$work/script.calls"
          rm -rf "$work/systemd-running"
          [ "$running" = yes ] && mkdir -p "$work/systemd-running"
          env PATH="$work/scriptbin" DPKG_ROOT="$dpkg_root" /bin/sh "$work/$name" "$argument" ${old:+"$old"} \
            >"$work/script.out" 2>&1
          status=$?
          calls=$(cat "$work/script.calls" 2>/dev/null)
          local -a lines=()
          case "$does" in
            setup)
              if [ "$sysusers" = yes ]; then
                lines+=("systemd-sysusers ${dpkg_root:+--root=$dpkg_root }orlixvpn.conf")
              elif [ -z "$dpkg_root" ]; then
                lines+=("getent passwd orlixvpn-engine" "$adduser")
              fi
              [ "$running" = yes ] && [ -z "$dpkg_root" ] && lines+=("$reload")
              ;;
            reload) [ "$running" = yes ] && [ -z "$dpkg_root" ] && lines+=("$reload") ;;
            stop)
              if [ -z "$dpkg_root" ]; then
                if [ "$running" = yes ]; then
                  lines+=("deb-systemd-invoke stop orlixvpn-engine.service")
                else
                  lines+=("$stop_without_systemd")
                fi
              fi
              ;;
          esac
          expected=$(printf '%s\n' "${lines[@]}" | grep -v '^$')
          what="$name $argument $old (systemd running: $running, DPKG_ROOT='$dpkg_root', systemd-sysusers: $sysusers)"
          if [ "$does" = refused ]; then
            [ $status -eq 1 ] && grep -q "unknown argument" "$work/script.out" ||
              fail "$what: status $status, expected 1 with a message: $(cat "$work/script.out")"
          else
            [ $status -eq 0 ] || fail "$what: status $status: $(cat "$work/script.out")"
          fi
          [ "$calls" = "$expected" ] || fail "$what: called '$calls', expected '$expected'"
        done
      done
    done
  done <<EOF
postinst|configure||setup
postinst|configure|1.0.0-1|setup
postinst|abort-upgrade|1.0.0-2|setup
postinst|abort-remove||setup
postinst|abort-deconfigure||setup
postinst|triggered||refused
postinst|bogus||refused
prerm|remove||stop
prerm|upgrade|1.0.0-2|nothing
prerm|deconfigure|in-favour|nothing
prerm|failed-upgrade|1.0.0-1|nothing
prerm|bogus||refused
postrm|remove||reload
postrm|abort-install||reload
postrm|purge||nothing
postrm|upgrade|1.0.0-2|nothing
postrm|failed-upgrade|1.0.0-2|nothing
postrm|abort-upgrade|1.0.0-1|nothing
postrm|disappear|other|nothing
postrm|bogus||refused
EOF
  rm -rf "$work/systemd-running" "$work/scriptbin"

  local triggers folder
  triggers=$(dpkg-query --control-show dbus triggers 2>/dev/null)
  for folder in /usr/share/dbus-1/system.d /usr/share/dbus-1/system-services; do
    grep -qx "interest-noawait $folder" <<<"$triggers" ||
      fail "the dbus package has no trigger on $folder, so the system bus would miss the package's file there"
  done
}

file_list() {
  local expected actual size
  expected=$(
    {
      echo "./usr/bin/orlixvpn -> ../lib/orlixvpn/orlixvpn"
      echo "./usr/lib/orlixvpn/libOrlixApp.so"
      echo "./usr/lib/orlixvpn/orlixvpn"
      echo "./usr/share/applications/org.orlixvpn.OrlixVPN.desktop"
      echo "./usr/share/doc/orlixvpn/README.Debian"
      echo "./usr/share/doc/orlixvpn/changelog.Debian.gz"
      echo "./usr/lib/orlixvpn/orlixvpn-engine"
      echo "./usr/lib/systemd/system/orlixvpn-engine.service"
      echo "./usr/lib/sysusers.d/orlixvpn.conf"
      echo "./usr/share/dbus-1/system-services/org.orlixvpn.Engine.service"
      echo "./usr/share/dbus-1/system.d/org.orlixvpn.Engine.conf"
      echo "./usr/share/polkit-1/actions/org.orlixvpn.engine.policy"
      echo "./usr/share/doc/orlixvpn/copyright"
      echo "./usr/share/man/man1/orlixvpn.1.gz"
      echo "./usr/share/metainfo/org.orlixvpn.OrlixVPN.metainfo.xml"
      for size in 16 24 32 48 64 128 256 512; do
        echo "./usr/share/icons/hicolor/${size}x${size}/apps/orlixvpn.png"
      done
      echo "./usr/share/icons/hicolor/scalable/apps/orlixvpn.svg"
    } | sort
  )
  actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' | sort)
  if [ "$actual" != "$expected" ]; then
    fail "the package's files differ from the expected list:"
    diff <(echo "$expected") <(echo "$actual") >&2
  fi
  # Owned by root, nothing set-id, nothing writable by others, no capability.
  local mode owner path
  while read -r mode owner _ _ _ path; do
    [ "$owner" = "root/root" ] || fail "$path is owned by $owner"
    [[ "$mode" =~ ^[-d]r[-w][-x]r-[-x]r-[-x]$ || "$mode" == lrwxrwxrwx ]] || fail "$path has mode $mode"
  done < <(dpkg-deb -c "$deb")
  local program
  for program in "$root/usr/lib/orlixvpn/orlixvpn" "$root/usr/lib/orlixvpn/orlixvpn-engine" \
      "$root/usr/lib/orlixvpn/libOrlixApp.so"; do
    file "$program" | grep -q "not stripped" && fail "$program is not stripped"
  done
}

icons() {
  local size png dims
  for size in 16 24 32 48 64 128 256 512; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/orlixvpn.png"
    dims=$(file -b "$png" | grep -o '[0-9]* x [0-9]*')
    [ "$dims" = "$size x $size" ] || fail "$png is '$(file -b "$png")', expected a $size x $size PNG"
  done
  grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/orlixvpn.svg" || fail "the scalable icon is not an SVG"
}

desktop_entry() {
  local entry="$root/usr/share/applications/org.orlixvpn.OrlixVPN.desktop" report
  if ! report=$(desktop-file-validate "$entry" 2>&1); then
    fail "desktop-file-validate refuses the entry: $report"
  elif [ -n "$report" ]; then
    fail "desktop-file-validate warns: $report"
  fi
  grep -qx 'Name=OrlixVPN' "$entry" || fail "the entry's name is not OrlixVPN"
  # The entry names a program on PATH and an icon of the theme, both shipped.
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -L "$root/usr/bin/$exec" ] && [ -x "$root/usr/bin/$exec" ] || fail "Exec=$exec is not a program in /usr/bin"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not in the icon theme"
}

licence_texts() {
  local copyright licence text
  copyright=$(cat "$root/usr/share/doc/orlixvpn/copyright")
  [ "${#licences[@]}" -gt 0 ] || fail "no licence file was given to check"
  for licence in "${licences[@]}"; do
    # The copyright file has Unix line ends, whatever the licence file had.
    text=$(tr -d '\r' <"$licence") && [ -n "$text" ] || { fail "cannot read the licence $licence"; continue; }
    [[ "$copyright" == *"$text"* ]] || fail "the copyright file lacks the licence $licence"
  done
  # Header-only libraries end up compiled into our programs: each one the
  # sources include needs its notice here (include pattern, then the name in the file).
  local include name
  # (A space separates the two: the patterns hold '|'.)
  while read -r include name; do
    if grep -rqE "#include <$include" "$source_dir/src" "$source_dir/platform" "$source_dir/runner"; then
      [[ "$copyright" == *"==== $name"* ]] || fail "the sources compile in $name, whose notice the copyright file lacks"
    else
      fail "no source includes $include any more: drop $name from this list (and its notice if nothing else needs it)"
    fi
  done <<EOF
nlohmann/ nlohmann-json
(QCoro|qcoro) QCoro
EOF
}

# Debian's own checks of a package. Tags listed here are accepted, each with
# its reason; any other error or warning fails.
lintian_report() {
  local -a accepted=(
    # Built from the project's own tree and never uploaded to Debian: there
    # is no bug for its first changelog entry to close.
    initial-upload-closes-no-bugs
  )
  local report
  report=$(lintian --no-tag-display-limit --suppress-tags "$(IFS=,; echo "${accepted[*]}")" "$deb" 2>&1)
  if grep -E '^[EW]: ' <<<"$report" >&2; then
    fail "lintian reports errors or warnings (above)"
  fi
}

software_centre_entry() {
  local metainfo="$root/usr/share/metainfo/org.orlixvpn.OrlixVPN.metainfo.xml" report
  report=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) || fail "appstreamcli refuses the metainfo: $report"
  # Its identifier names the menu entry the package ships.
  grep -q '<launchable type="desktop-id">org.orlixvpn.OrlixVPN.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch the shipped menu entry"
  grep -q "<release version=\"${version%-*}\"" "$metainfo" || fail "the metainfo does not name release ${version%-*}"
}

# Every program and library is linked with the distribution's hardening, and
# the code of every folder that ships in the package is compiled with it
# (orlix_hardening() in cmake/OrlixHelpers.cmake, called by each folder): a
# folder that forgets the call shows here by its objects, before
# hardening-check sees a library without its stack protector.
hardening() {
  local -a hardened=(src/shared src/domain src/data src/app platform/linux runner service)
  local commands="$build_dir/compile_commands.json"
  if [ ! -f "$commands" ]; then
    fail "$commands is missing: the build writes it (CMAKE_EXPORT_COMPILE_COMMANDS)"
    return
  fi
  # One line per object: the folder of the target it belongs to (from the
  # object's path, so generated sources count too) and whether its compile
  # command carries both flags.
  local objects
  objects=$(sed -n 's/^ *"command": "\(.*\)",$/\1/p' "$commands" | awk '{
      object = ""
      for (i = 1; i < NF; i++) if ($i == "-o") object = $(i + 1)
      flags = (index($0, " -fstack-protector-strong ") && index($0, " -D_FORTIFY_SOURCE=2 ")) ? "with" : "without"
      print object, flags
    }')
  local folder with without
  for folder in "${hardened[@]}"; do
    with=$(grep -c "^$folder/[^ ]* with$" <<<"$objects")
    without=$(grep -c "^$folder/[^ ]* without$" <<<"$objects")
    [ $((with + without)) -gt 0 ] || { fail "the build compiles nothing in $folder"; continue; }
    [ "$without" -eq 0 ] || fail "$without object(s) of $folder are compiled without the stack protector or _FORTIFY_SOURCE=2"
  done

  local elf report
  for elf in $(find "$root" -type f -exec sh -c 'head -c4 "$1" | grep -q "ELF" && echo "$1"' _ {} \;); do
    # Control-flow protection needs every object linked in to carry it,
    # Debian 12's own start files and Qt among them, which do not.
    report=$(hardening-check --nocfprotection "$elf" 2>&1) ||
      fail "hardening-check: $report"
  done
}

manual_and_changelog() {
  local page="$root/usr/share/man/man1/orlixvpn.1.gz" text warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page has troff warnings: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null)
  local section
  for section in NAME SYNOPSIS OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -q "^$section" <<<"$text" || fail "the manual page lacks its $section section"
  done
  local changelog
  changelog=$(gzip -dc "$root/usr/share/doc/orlixvpn/changelog.Debian.gz")
  [[ "$changelog" == "orlixvpn ($version) "* ]] || fail "the changelog's first line is '$(head -1 <<<"$changelog")'"
}

# "--version" and "--help" answer without a display, as a terminal user or a
# script would ask them.
version_and_help() {
  local out status
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$root/usr/bin/orlixvpn" --version 2>&1)
  status=$?
  [ $status -eq 0 ] && [[ "$out" =~ ^orlixvpn\ ${version%-*}\ \(build\ ${version##*-}\)$ ]] ||
    fail "--version answered '$out' (status $status)"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$root/usr/bin/orlixvpn" --help 2>&1)
  status=$?
  [ $status -eq 0 ] || fail "--help failed with status $status: $out"
  [[ "$out" == "Usage: orlixvpn [options]"* ]] || fail "--help does not start with its usage: $out"
  local option
  for option in --help --help-all --version --engine --api-base --smoke-test; do
    grep -qE "^  (-[a-z], )?$option( |$)" <<<"$out" || fail "--help does not list $option on a line of its own"
  done
  awk 'length > 79 { exit 1 }' <<<"$out" || fail "--help has lines over 79 columns"
}

# The engine service: started by D-Bus activation through its systemd unit,
# its bus policy accepted by dbus-daemon, its polkit action valid.
engine_service() {
  local activation="$root/usr/share/dbus-1/system-services/org.orlixvpn.Engine.service"
  local unit="$root/usr/lib/systemd/system/orlixvpn-engine.service"
  local policy="$root/usr/share/dbus-1/system.d/org.orlixvpn.Engine.conf"
  local action="$root/usr/share/polkit-1/actions/org.orlixvpn.engine.policy"
  grep -qx 'Name=org.orlixvpn.Engine' "$activation" || fail "the activation file does not name org.orlixvpn.Engine"
  grep -qx 'SystemdService=orlixvpn-engine.service' "$activation" || fail "the activation file names no systemd unit"
  local exec
  for exec in "$(sed -n 's/^Exec=//p' "$activation")" "$(sed -n 's/^ExecStart=//p' "$unit")"; do
    [ "$exec" = /usr/lib/orlixvpn/orlixvpn-engine ] || fail "the service is started as '$exec'"
  done
  [ -x "$root/usr/lib/orlixvpn/orlixvpn-engine" ] || fail "the service program is not in the package"
  grep -qx 'Type=dbus' "$unit" && grep -qx 'BusName=org.orlixvpn.Engine' "$unit" ||
    fail "the unit is not a D-Bus service of org.orlixvpn.Engine"
  # Started on demand only, never at boot.
  grep -q '^\[Install\]' "$unit" && fail "the unit can be enabled at boot"
  engine_unit_confinement "$unit"
  engine_user "$root/usr/lib/sysusers.d/orlixvpn.conf"

  # dbus-daemon reads a system bus configuration that includes the policy.
  cat >"$work/bus.conf" <<EOF_BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <policy context="default"><deny send_type="method_call"/></policy>
  <include>$policy</include>
</busconfig>
EOF_BUS
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 >"$work/bus.address" 2>"$work/bus.err" &
  local daemon=$! tries
  for tries in $(seq 100); do
    [ -s "$work/bus.address" ] || ! kill -0 "$daemon" 2>/dev/null && break
    sleep 0.1
  done
  [ -s "$work/bus.address" ] || fail "dbus-daemon refuses the bus policy: $(cat "$work/bus.err")"
  kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  if [ -f "$policy" ] && ! xmllint --noout "$policy" 2>"$work/xml.err"; then
    fail "the bus policy is not well-formed: $(cat "$work/xml.err")"
  fi

  # The polkit action against polkit's own DTD (polkitd ships it).
  local dtd=/usr/share/polkit-1/policyconfig-1.dtd
  if [ ! -f "$dtd" ]; then
    fail "polkit's DTD $dtd is missing; scripts/setup installs it (polkitd)"
  elif ! xmllint --noout --dtdvalid "$dtd" "$action" 2>"$work/xml.err"; then
    fail "the polkit action does not validate: $(cat "$work/xml.err")"
  fi
  grep -q '<action id="org.orlixvpn.engine.connect">' "$action" || fail "the polkit action is not org.orlixvpn.engine.connect"
  local language
  for language in de es fr ru tr; do
    grep -q "<message xml:lang=\"$language\">" "$action" || fail "the polkit message has no $language text"
  done
  grep -q '<allow_active>yes</allow_active>' "$action" && grep -q '<allow_inactive>auth_admin</allow_inactive>' "$action" &&
    grep -q '<allow_any>auth_admin</allow_any>' "$action" || fail "the polkit defaults are not yes / auth_admin / auth_admin"
}

# systemd reads the unit without a word, in a root of its own holding the
# package's files and this system's units (the bus's among them); its
# exposure (systemd-analyze security) is at most 4.5 ("OK"), and the settings
# the engine is confined by are there.
engine_unit_confinement() {
  local unit=$1 verify="$work/verify-root" report score
  mkdir -p "$verify/usr/lib/systemd" "$verify/usr/lib/orlixvpn"
  cp -a /lib/systemd/system "$verify/usr/lib/systemd/"
  cp "$unit" "$verify/usr/lib/systemd/system/"
  cp "$root/usr/lib/orlixvpn/orlixvpn-engine" "$verify/usr/lib/orlixvpn/"
  report=$(systemd-analyze verify --man=no --root="$verify" orlixvpn-engine.service 2>&1) ||
    fail "systemd-analyze verify refuses the unit: $report"
  [ -z "$report" ] || fail "systemd-analyze verify warns about the unit: $report"
  report=$(systemd-analyze security --offline=true --root="$verify" orlixvpn-engine.service 2>&1)
  score=$(sed -n 's/^.*Overall exposure level for orlixvpn-engine.service: \([0-9][0-9.]*\) .*$/\1/p' <<<"$report")
  if [ -z "$score" ]; then
    fail "systemd-analyze security named no exposure level: $report"
  elif ! awk -v score="$score" 'BEGIN { exit !(score <= 4.5) }'; then
    fail "the unit's exposure level is $score, above 4.5: $report"
  fi
  local setting
  while read -r setting; do
    grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
  done <<EOF
ProtectSystem=strict
ProtectHome=yes
PrivateTmp=yes
NoNewPrivileges=yes
DevicePolicy=closed
DeviceAllow=/dev/net/tun rw
RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK
ProtectKernelTunables=yes
ProtectKernelModules=yes
ProtectKernelLogs=yes
ProtectClock=yes
ProtectControlGroups=yes
RestrictNamespaces=yes
RestrictSUIDSGID=yes
LockPersonality=yes
RuntimeDirectory=orlixvpn
EOF
  # Nothing of root's beyond what the service and its engine use.
  local bounding
  bounding=$(sed -n 's/^CapabilityBoundingSet=//p' "$unit" | tr ' ' '\n' | sort | tr '\n' ' ')
  [ "$bounding" = "CAP_CHOWN CAP_KILL CAP_NET_ADMIN CAP_NET_BIND_SERVICE CAP_NET_RAW CAP_SETGID CAP_SETPCAP CAP_SETUID " ] ||
    fail "the unit's capability bounding set is '$bounding'"
}

# The engine's system user, as systemd-sysusers reads the package's file: a
# system user with its own group, no home, no login.
engine_user() {
  local sysusers=$1 users="$work/users-root" entry
  grep -Eqx 'u orlixvpn-engine - "[^"]+" /nonexistent /usr/sbin/nologin' "$sysusers" ||
    fail "the sysusers file does not describe the engine's user: $(cat "$sysusers")"
  mkdir -p "$users/etc" "$users/usr/lib/sysusers.d"
  cp "$sysusers" "$users/usr/lib/sysusers.d/"
  systemd-sysusers --root="$users" orlixvpn.conf >"$work/sysusers.log" 2>&1 ||
    fail "systemd-sysusers refuses the file: $(cat "$work/sysusers.log")"
  entry=$(grep '^orlixvpn-engine:' "$users/etc/passwd")
  [[ "$entry" =~ ^orlixvpn-engine:x:([0-9]+):([0-9]+):[^:]*:/nonexistent:/usr/sbin/nologin$ ]] ||
    fail "the engine's user is '$entry'"
  [ "${BASH_REMATCH[1]:-0}" -gt 0 ] && [ "${BASH_REMATCH[1]:-1000}" -lt 1000 ] ||
    fail "the engine's user is not a system user: '$entry'"
  grep -q "^orlixvpn-engine:x:${BASH_REMATCH[2]:-x}:" "$users/etc/group" || fail "the engine's user has no group of its own"
}

# Every QML module our views import must come from a declared package, also
# those the smoke test below does not reach.
qml_imports() {
  local depends module qmldir package
  depends=$(declared_depends)
  for module in $(grep -rhoE '^import [A-Za-z][A-Za-z0-9.]*' --include='*.qml' "$source_dir/src" | awk '{ print $2 }' | sort -u); do
    [[ "$module" == Orlix.* ]] && continue
    qmldir="$qml_dir/${module//.//}/qmldir"
    package=$(dpkg -S "$qmldir" 2>/dev/null | head -1 | cut -d: -f1)
    if [ -z "$package" ]; then
      fail "the views import $module, which no installed Debian package provides ($qmldir)"
    elif ! grep -qx "$package" <<<"$depends"; then
      fail "the views import $module from $package, which Depends does not name"
    fi
  done
}

# Started through the launcher on PATH of the unpacked root, the program must
# find the library beside its real self (not the build's) and open its window.
# Every Qt plugin and QML module it loads at run time must come from a
# declared package, since the linker could not see them.
smoke_test() {
  local home="$work/home" out
  mkdir -p "$home"
  out=$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loaded" \
        timeout 60 "$root/usr/bin/orlixvpn" --smoke-test 2>"$work/smoke.err")
  local status=$?
  if [ $status -ne 0 ]; then
    fail "the unpacked program failed with status $status: $(cat "$work/smoke.err")"
    return
  fi
  [[ "$out" == *'"library":"loaded"'* && "$out" == *'"width":890'* && "$out" == *'"height":625'* ]] ||
    fail "the smoke test printed '$out'"

  local loaded
  # Objects the dynamic loader actually mapped, linked or opened later.
  loaded=$(cat "$work"/loaded.* 2>/dev/null | sed -n 's/.*file=\([^ ]*\) \[0\];  generating link map.*/\1/p' | sort -u)
  grep -qx "$(realpath "$root")/usr/lib/orlixvpn/libOrlixApp.so" <<<"$loaded" ||
    fail "the program did not load the unpacked libOrlixApp.so; it loaded: $loaded"
  local depends object package missing=""
  depends=$(declared_depends)
  for object in $(grep '/qt6/\(plugins\|qml\)/' <<<"$loaded"); do
    package=$(dpkg -S "$object" 2>/dev/null | head -1 | cut -d: -f1)
    if [ -z "$package" ]; then
      fail "$object, loaded at run time, belongs to no Debian package"
    elif ! grep -qx "$package" <<<"$depends"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] || fail "packages loaded at run time but not in Depends:$(tr ' ' '\n' <<<"$missing" | sort -u | tr '\n' ' ')"
}

# A private dpkg database: the first install, an upgrade to a newer build of
# the same package, then removal must leave no file behind.
install_upgrade_remove() {
  local target="$work/target" next="$work/next" newer
  mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates" "$target/etc"
  touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
  # The rest of the system is not in this private database.
  # The maintainer scripts run outside the root (dpkg tells them through
  # DPKG_ROOT); they must leave this machine's systemd alone.
  local -a dpkg_in=(env PATH="$work/fakebin:$PATH:/usr/sbin:/sbin" dpkg --root="$target" --force-not-root
                    --force-depends --force-script-chrootless --log=/dev/null)
  fake_systemctl

  dpkg-deb -R "$deb" "$next"
  newer="${version%-*}-$((${version##*-} + 1))"
  sed -i "s/^Version: .*/Version: $newer/" "$next/DEBIAN/control"
  dpkg-deb --root-owner-group -Zgzip -z1 -b "$next" "$work/newer.deb" >/dev/null

  "${dpkg_in[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { fail "first install failed: $(cat "$work/dpkg.log")"; return; }
  [ -x "$target/usr/lib/orlixvpn/orlixvpn" ] || fail "the program is missing after install"
  # The postinst made the engine's user in that root, and only there.
  grep -q '^orlixvpn-engine:x:[0-9]*:[0-9]*:[^:]*:/nonexistent:/usr/sbin/nologin$' "$target/etc/passwd" 2>/dev/null ||
    fail "the postinst did not make the engine's user: $(cat "$target/etc/passwd" 2>&1)"
  "${dpkg_in[@]}" -i "$work/newer.deb" >"$work/dpkg.log" 2>&1 ||
    { fail "upgrade failed: $(cat "$work/dpkg.log")"; return; }
  [ -x "$target/usr/lib/orlixvpn/orlixvpn" ] || fail "the program is missing after the upgrade"
  local status
  status=$("${dpkg_in[@]}" -s orlixvpn 2>/dev/null | sed -n 's/^Version: //p')
  [ "$status" = "$newer" ] || fail "after the upgrade dpkg knows version '$status', expected $newer"
  "${dpkg_in[@]}" --purge orlixvpn >"$work/dpkg.log" 2>&1 ||
    { fail "removal failed: $(cat "$work/dpkg.log")"; return; }
  local left
  left=$(cd "$target" && find usr -not -type d 2>/dev/null)
  [ -z "$left" ] || fail "files left after removal: $left"
  [ ! -e "$work/systemctl.calls" ] ||
    fail "installing into another root called this machine's systemctl: $(cat "$work/systemctl.calls")"
}

check "control fields" control_fields
check "control archive" control_members
check "maintainer scripts" maintainer_scripts
check "file list and permissions" file_list
check "icons" icons
check "desktop entry" desktop_entry
check "engine service" engine_service
check "licences" licence_texts
check "lintian" lintian_report
check "software centre entry" software_centre_entry
check "hardening" hardening
check "manual page and changelog" manual_and_changelog
check "--version and --help" version_and_help
check "QML modules imported" qml_imports
check "unpacked program runs" smoke_test
check "install, upgrade, remove" install_upgrade_remove

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed: $(basename "$deb")"
