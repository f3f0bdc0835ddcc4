# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
#
# What the tools' scripts share, sourced by each:
#
#   . "$(dirname "$0")/../lib/common.sh"
#
# A script's messages begin with its name under tools/ ("release",
# "verify/rpm").

script=${0##*tools/}
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The project's version, as CMakeLists.txt gives it.
project_version() {
  sed -n 's/^project(star-matrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

# The packages' description, pkg/description: its first line, the summary,
# and the paragraphs after the blank line, the long description.
summary() {
  sed -n 1p pkg/description
}
description() {
  sed '1,2d' pkg/description
}

# A text of pkg/ with each @NAME@ that the arguments give replaced by its
# VALUE; a placeholder left unfilled fails: fill_in FILE NAME=VALUE...
fill_in() {
  local text pair
  text=$(<"$1")
  shift
  for pair in "$@"; do
    text=${text//"@${pair%%=*}@"/"${pair#*=}"}
  done
  [[ ! $text =~ @[A-Z_]+@ ]] || fail "$BASH_REMATCH is not filled in"
  printf '%s\n' "$text"
}

# Says what went wrong and ends the script.
fail() {
  echo "$script: $*" >&2
  exit 1
}

# A setting of a build folder: cached BUILD NAME.
cached() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# Fails with MESSAGE unless BUILD is a build folder: need_build BUILD MESSAGE.
need_build() {
  [ -f "$1/CMakeCache.txt" ] || fail "$2"
}

# What runs as the script exits, whether it passed or failed: each command
# given to at_exit, in turn, with $status the script's exit status, then the
# removal of every folder that temp_dir made.
exit_commands=()
temp_folders=()
at_exit() {
  exit_commands+=("$1")
}
run_at_exit() {
  local status=$? command
  for command in "${exit_commands[@]}"; do eval "$command" || true; done
  [ ${#temp_folders[@]} = 0 ] || rm -rf "${temp_folders[@]}"
  return "$status"
}
trap run_at_exit EXIT

# A new empty folder, removed as the script exits, its path put into the
# variable NAME: temp_dir NAME.
temp_dir() {
  local folder
  folder=$(mktemp -d)
  temp_folders+=("$folder")
  printf -v "$1" %s "$folder"
}

# Runs COMMAND with the dialogue's answers typed (4, 5 and Enter, or SIZE
# and Enter), each line ended by LF, or CR LF with --crlf, and fails unless
# it ends with status 0 and writes what the native program writes for them,
# byte for byte (verify/expected-dialogue).  WHAT names the program
# in the failure.
#
#   check_dialogue WHAT [--size SIZE] [--crlf] COMMAND [ARG...]
check_dialogue() {
  local what=$1 size='' end='\n' statuses
  shift
  while :; do
    case $1 in
    --size) size=$2 && shift 2 ;;
    --crlf) end='\r\n' && shift ;;
    *) break ;;
    esac
  done
  local answers="4${end}5${end}${end}"
  [ -z "$size" ] || answers="$size${end}${end}"
  # shellcheck disable=SC2059,SC2086 # the answers' escapes are the line ends; no size is no argument
  printf "$answers" | "$@" | cmp -s - <("$tools/verify/expected-dialogue" $size) && return 0 ||
    statuses=("${PIPESTATUS[@]}")
  # A program cut off by cmp at the first difference dies of SIGPIPE.
  [ "${statuses[1]}" = 0 ] || [ "${statuses[1]}" = 141 ] || fail "$what ended with status ${statuses[1]}"
  fail "$what runs another dialogue"
}

# lintian as a .deb is held to it, every finding failing down to the
# pedantic ones: lint_deb [OPTION...] DEB.  lintian advises against running
# as root, which CI is; that advice is not a finding.
lint_deb() {
  lintian --pedantic -I -E --fail-on error,warning,info,pedantic "$@"
}
# rpmlint with the packages' settings: lint_rpm BUILD_FILE RPM.
lint_rpm() {
  rpmlint -c pkg/rpm/rpmlint.toml "$@"
}

# A signing key made for a check, in FOLDER: its GnuPG home gnupg/, the
# secret key secret.asc and the public keyring public.gpg: check_key FOLDER.
check_key() {
  mkdir -m 700 "$1/gnupg"
  gpg --homedir "$1/gnupg" --batch --quiet --passphrase '' \
    --quick-gen-key 'star-matrix check <check@example.org>' rsa3072 sign never 2>/dev/null
  gpg --homedir "$1/gnupg" --batch --armor --export-secret-keys >"$1/secret.asc"
  gpg --homedir "$1/gnupg" --batch --export >"$1/public.gpg"
  gpgconf --homedir "$1/gnupg" --kill gpg-agent
}

# The Linux architectures of tools/lib/architectures, a line each: Debian's
# name, the GNU triplet, qemu's name and RPM's name; linux_targets holds the
# others than the machine's own, the first.
linux_architectures=$(grep -v '^#' "$tools/lib/architectures")
linux_targets=$(sed 1d <<<"$linux_architectures")
# RPM's name for the architecture Debian calls ARCH, or nothing: rpm_arch ARCH.
rpm_arch() {
  awk -v arch="$1" '$1 == arch { print $4 }' <<<"$linux_architectures"
}

# The lines of tools/lib/needs, as "PACKAGE NEED STAGE": a Linux
# architecture's once for each of linux_targets, with its names in place.
each_need() {
  local package need stage arch triplet cpu named
  while read -r package need stage; do
    case $package in '#'* | '') continue ;; esac
    if [[ $stage == *'<arch>'* ]]; then
      while read -r arch triplet cpu _; do
        named=${need//<triplet>/$triplet}
        printf '%s %s %s\n' "${package//<triplet>/$triplet}" "${named//<cpu>/$cpu}" "${stage//<arch>/$arch}"
      done <<<"$linux_targets"
    else
      printf '%s %s %s\n' "$package" "$need" "$stage"
    fi
  done <"$tools/lib/needs"
}

# Whether NEED is here: a command on the PATH, or an absolute path (a glob).
present() {
  if [[ $1 == /* ]]; then compgen -G "$1" >/dev/null; else command -v "$1" >/dev/null; fi
}

# What the stage NAME lacks of its needs, on one line; with NAME *, what
# any stage lacks.
lacking() {
  local package need stage missing=()
  while read -r package need stage; do
    if [ "$1" = '*' ] || [ "$stage" = "$1" ]; then
      present "$need" || missing+=("$need")
    fi
  done < <(each_need)
  echo "${missing[*]}"
}
