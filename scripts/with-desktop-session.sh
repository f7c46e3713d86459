#!/usr/bin/env bash
# Runs a command inside its own X server and D-Bus session with an unlocked keyring, so that
# desktop-window and key-store tests neither need nor leave behind anything of the machine's.
set -euo pipefail
export NO_AT_BRIDGE=1
home=$(mktemp -d "${TMPDIR:-/var/tmp}/tarn-desktop-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  gdbus wait --session --timeout 10 org.freedesktop.secrets || true
  exec "$@"' sh "$@"
