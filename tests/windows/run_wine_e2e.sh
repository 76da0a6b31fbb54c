#!/usr/bin/env bash
# Windows end-to-end suite: runs the Linux build and the Windows build (under
# Wine) side by side on the same levels with the same piped answers, each in
# a fresh directory, and checks that they agree:
# - the same files are left in the directory, byte for byte (and no
#   temporary file);
# - the same exit status (after an interrupt, SIGINT for Linux and Ctrl+C as
#   Wine delivers it, both non-zero: 130 and STATUS_CONTROL_C_EXIT);
# - the .exe's standard output is the Linux standard output in code page 949
#   (iconv -f UTF-8 -t CP949);
# - its standard error is the Linux one in code page 949 with CR LF line
#   ends, once the system's reason in parentheses is left out of both and
#   the written file's full path is cut to its name (the two systems word
#   their errors and spell their paths differently).
# Some cases also check the Linux result itself, so that agreeing is not
# agreeing on nothing.
#
# Usage: tests/windows/run_wine_e2e.sh LINUX_BINARY WINDOWS_EXE
# Environment: WINE (default: wine), WINEPREFIX (default: a temporary prefix
# made and removed here, its wineserver stopped at the end),
# TILETUNE_E2E_KEEP=1 to keep the case directories for a look.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 LINUX_BINARY WINDOWS_EXE" >&2
  exit 2
fi
linux_bin=$(realpath "$1")
windows_exe=$(realpath "$2")
examples=$(realpath "$(dirname "$0")/../../examples")
wine=${WINE:-wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
export LC_ALL=C.UTF-8                     # how Wine reads the UTF-8 arguments

work=$(mktemp -d)
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix=$(mktemp -d)
  export WINEPREFIX=$own_prefix
fi
cleanup() {
  if [ -n "$own_prefix" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$own_prefix"
  fi
  if [ -n "${TILETUNE_E2E_KEEP:-}" ]; then echo "kept: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The first start of Wine fills the prefix; keep its chatter out of the
# cases.
if ! "$wine" "$windows_exe" --version >"$work/boot.out" 2>"$work/boot.err"; then
  echo "FAIL: $windows_exe --version does not run under $wine" >&2
  cat "$work/boot.err" >&2
  exit 1
fi

# Every run has a time limit: a run that hangs ends with status 124 and
# fails its case rather than the whole suite.
time_limit=60

passed=0
failed=0
case_failed=0

fail() {
  echo "  FAIL: $*"
  case_failed=1
}

# Level TEXT as the tests write it: pathData, a settings block with bpm 100,
# and the actions section with the given event lines.
level() {  # path actions
  printf '{\n\t"pathData": "%s", \n\t"settings":\n\t{\n\t\t"bpm": 100 \n\t},\n\t"actions":\n\t[\n%s\t]\n}\n' "$1" "$2"
}
crlf() { sed 's/$/\r/'; }
bpm_event() {  # floor bpm
  printf '\t\t{ "floor": %s, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": %s, "bpmMultiplier": 1},\r\n' "$1" "$2"
}

# run_case NAME SETUP ANSWERS [ARGS...]
# SETUP is a function run inside each fresh directory to lay out its files.
# Leaves the Linux side in $work/NAME.linux (dir, .out, .err, .status) and
# the Windows side in $work/NAME.windows, then compares them.
run_case() {
  local name=$1 setup=$2 answers=$3
  shift 3
  local side dir
  case_failed=0
  current=$name
  interrupted=
  for side in linux windows; do
    dir="$work/$name.$side"
    mkdir "$dir"
    (cd "$dir" && "$setup")
    if [ "$side" = linux ]; then
      (cd "$dir" && printf '%b' "$answers" | timeout -k 5 "$time_limit" "$linux_bin" "$@" >"$dir.out" 2>"$dir.err")
    else
      (cd "$dir" && printf '%b' "$answers" | timeout -k 5 "$time_limit" "$wine" "$windows_exe" "$@" >"$dir.out" 2>"$dir.err")
    fi
    echo $? >"$dir.status"
  done
  compare "$name"
}

compare() {
  local name=$1
  local l="$work/$name.linux" w="$work/$name.windows"
  local ls ws
  ls=$(cat "$l.status")
  ws=$(cat "$w.status")
  # The statuses are the same, except after an interrupt, where each system
  # reports it its own way (both non-zero).
  if [ "$ls" != "$ws" ] && { [ -z "$interrupted" ] || [ "$ls" = 0 ] || [ "$ws" = 0 ]; }; then
    fail "exit status: Linux $ls, Windows $ws"
    sed 's/^/    Windows stderr: /' "$w.err" | head -5
  fi

  local lfiles wfiles
  lfiles=$(cd "$l" && LC_ALL=C ls -A)
  wfiles=$(cd "$w" && LC_ALL=C ls -A)
  if [ "$lfiles" != "$wfiles" ]; then
    fail "files differ:"
    diff <(echo "$lfiles") <(echo "$wfiles") | sed -n 's/^\([<>]\)/    \1/p' | sed 's/</Linux only:/; s/>/Windows only:/'
  fi
  if grep -q '\.tmp' <<<"$lfiles$wfiles"; then fail "a temporary file was left behind"; fi
  local f
  while IFS= read -r f; do
    if [ -f "$l/$f" ] && [ -f "$w/$f" ] && ! cmp -s "$l/$f" "$w/$f"; then
      fail "$f differs between Linux and Windows:"
      diff <(od -c "$l/$f") <(od -c "$w/$f") | head -10 | sed 's/^/    /'
    fi
  done <<<"$lfiles"

  if ! iconv -f UTF-8 -t CP949 "$l.out" >"$l.out949"; then
    fail "the Linux standard output is not convertible to CP949"
  elif ! cmp -s "$l.out949" "$w.out"; then
    local at
    at=$(cmp "$l.out949" "$w.out" 2>&1 | sed -n 's/.* byte \([0-9]*\).*/\1/p')
    fail "standard output: Windows is not the Linux output in CP949 (first difference at byte ${at:-end})"
    echo "    Linux:             $(head -c 240 "$l.out" | tr '\n' '|')"
    echo "    Windows as CP949:  $(head -c 240 "$w.out" | iconv -f CP949 -t UTF-8 -c | tr '\n' '|')"
    echo "    from that byte, Linux in CP949: $(tail -c +"${at:-1}" "$l.out949" | head -c 16 | od -An -tx1)"
    echo "    from that byte, Windows:        $(tail -c +"${at:-1}" "$w.out" | head -c 16 | od -An -tx1)"
  fi

  # The system's reason in parentheses is left out (a sentence may follow
  # it), and the full path of a written file (the level, or the list of
  # changes, the timeline, the times) is cut to its name: the two systems word errors and spell
  # paths differently.
  local strip='s/ ([^()]*)\(\.[^()]*\)\{0,1\}\(\r\{0,1\}\)$/\1\2/'
  local path='s#^\(만든 파일: \|Written: \|바뀐 내용 목록: \|List of changes: \|타일별 BPM: \|BPM by floor: \|타일별 시간: \|Time of every tile: \).*[/\\]\([^/\\]*\)$#\1\2#'
  if ! diff <(sed 's/$/\r/' "$l.err" | sed "$strip; $path") \
            <(iconv -f CP949 -t UTF-8 "$w.err" | sed "$strip; $path") >"$work/$name.errdiff"; then
    fail "standard error differs (reasons and paths left out; < Linux with CR LF, > Windows from CP949):"
    head -10 "$work/$name.errdiff" | sed 's/^/    /'
  fi
}

# run_interrupt_case NAME SETUP ANSWERS WAIT_FOR
# Like run_case, but standard input stays open: once standard output shows
# WAIT_FOR, the tool gets SIGINT (under Wine: Ctrl+C).
run_interrupt_case() {
  local name=$1 setup=$2 answers=$3 wait_for=$4
  local side dir fd pid i shown
  case_failed=0
  current=$name
  interrupted=1
  for side in linux windows; do
    dir="$work/$name.$side"
    mkdir "$dir"
    (cd "$dir" && "$setup")
    mkfifo "$dir.in"
    exec {fd}<>"$dir.in"
    if [ "$side" = linux ]; then
      # A job started with & here ignores SIGINT, and the tool keeps a
      # signal ignored from the start (as under nohup): give it back its
      # default, as a shell with job control would.
      (cd "$dir" && exec env --default-signal=INT "$linux_bin" <&$fd >"$dir.out" 2>"$dir.err") &
    else
      (cd "$dir" && exec "$wine" "$windows_exe" <&$fd >"$dir.out" 2>"$dir.err") &
    fi
    pid=$!
    printf '%b' "$answers" >&$fd
    shown=
    for i in $(seq 300); do
      if iconv -f "$([ "$side" = linux ] && echo UTF-8 || echo CP949)" -t UTF-8 -c "$dir.out" |
        grep -qF -- "$wait_for"; then
        shown=1
        break
      fi
      sleep 0.1
    done
    [ -n "$shown" ] || fail "$side: '$wait_for' did not appear"
    # The output is under way: on Windows its temporary file must be there
    # now and gone after the interrupt (on Linux the new file has no name
    # until it is complete).
    if [ "$side" = windows ]; then
      ls -A "$dir" | grep -q '\.tmp' || fail "$side: no temporary file while the output is written"
    fi
    kill -INT "$pid"
    wait "$pid"
    echo $? >"$dir.status"
    exec {fd}>&-
    rm -f "$dir.in"
  done
  compare "$name"
}

# Checks on the Linux side of the current case.
expect_status() {
  local got
  got=$(cat "$work/$current.linux.status")
  [ "$got" = "$1" ] || fail "Linux exit status $got, expected $1"
}
expect_file_has() {  # file text...
  local file="$work/$current.linux/$1" text
  shift
  for text in "$@"; do
    if [ ! -f "$file" ]; then
      fail "Linux wrote no $(basename "$file")"
      return
    fi
    grep -qF -- "$text" "$file" || fail "Linux $(basename "$file") lacks: $text"
  done
}
expect_no_file() {
  [ ! -e "$work/$current.linux/$1" ] || fail "Linux left $1"
}
expect_out_has() {
  grep -qF -- "$1" "$work/$current.linux.out" || fail "Linux standard output lacks: $1"
}
expect_count() {  # text count: occurrences of text in the Linux standard output
  local n
  n=$(grep -oF -- "$1" "$work/$current.linux.out" | wc -l)
  [ "$n" = "$2" ] || fail "Linux standard output has '$1' $n times, expected $2"
}
done_case() {
  if [ "$case_failed" = 0 ]; then
    echo "ok   $current"
    passed=$((passed + 1))
  else
    echo "FAIL $current"
    failed=$((failed + 1))
  fi
}

ask_pass="1. 탭드시러 2. 법진귀찮 : "
done_text="새파일이 생성되었습니다."
camera9=$'\t\t{ "floor": 9, "eventType": "MoveCamera", "angleOffset": 0 },\n'
flash9=$'\t\t{ "floor": 9, "eventType": "Flash", "duration": 1 },\n'

setup_midspin() { level 'RRRRRRRRR!R' "$camera9$flash9" >level.adofai; }
run_case midspin_pass setup_midspin 'level.adofai\n1\n'
expect_status 0
expect_file_has less_midspin_bug.adofai \
  $'\t\t{ "floor": 10, "eventType": "MoveCamera", "angleOffset": 0 },\r' \
  $'\t\t{ "floor": 9, "eventType": "Flash", "duration": 1 },\r' \
  '"bpmMultiplier": 0.05},' '"bpmMultiplier": 20 },'
done_case

setup_speed() { level 'R7777777RR' '' | crlf >level.adofai; }
run_case speed_pass_circle setup_speed 'level.adofai\n2\n1\n1\n9\n100\n'
expect_status 0
# The array had no trailing comma, so the last event gets none either.
expect_file_has get_speed.adofai "$(bpm_event 1 71.428571)" "$(bpm_event 5 71.428571)" \
  "$(bpm_event 7 71.428571)" "$(bpm_event 8 100.000000)" "$(bpm_event 9 100.000000 | sed 's/},/}/')"
done_case
# The same answers as options: the same file, nothing asked.
run_case speed_pass_circle_as_options setup_speed '' --speed --circle 1-9@100 level.adofai
expect_status 0
expect_file_has get_speed.adofai "$(bpm_event 1 71.428571)" "$(bpm_event 9 100.000000 | sed 's/},/}/')"
expect_count "$ask_pass" 0
done_case

twirl=$'\t\t{ "floor": 3, "eventType": "Twirl" },\n\t\t{ "floor": 6, "eventType": "Twirl" },\n'
setup_lf_speed() { level 'RURDLLU5R6DQHGT8RR' "$twirl" >level.adofai; }
run_case lf_level_speed_pass_two_circles setup_lf_speed 'level.adofai\n2\n2\n1 12 137\n3\n16\n128.5\n'
expect_status 0
expect_file_has get_speed.adofai '"speedType": "Bpm"' $'"eventType": "Twirl" },\r'
done_case

# From a script the first refused answer ends the run: nobody can correct
# it, and every later answer would go to the wrong question.
run_case a_refused_answer_ends_a_script setup_lf_speed 'level.adofai\n2\n1\n99\n2\n9\n.5\n'
expect_status 1
expect_no_file get_speed.adofai
done_case

# A byte-order mark before the first answer is dropped.
run_case byte_order_mark_before_the_answers setup_lf_speed '\xef\xbb\xbflevel.adofai\n2\n1\n2\n9\n.5\n'
expect_status 0
expect_file_has get_speed.adofai '"beatsPerMinute": 0.'
done_case

# What is not a level is refused before the pass question.
setup_notes() { printf 'just some notes\n' >notes.txt; }
run_case not_a_level_is_refused setup_notes 'notes.txt\n1\n'
expect_status 1
expect_count "$ask_pass" 0
done_case

# A level on disk cut short is refused before the pass question too, seen
# from its end; text after a whole level's object keeps it a level, read
# whole from its start after that look at its end.
setup_cut() { level 'RR!RR' "$camera9" | head -c -5 >level.adofai; }
run_case a_cut_level_is_refused_at_once setup_cut 'level.adofai\n1\n'
expect_status 1
expect_count "$ask_pass" 0
done_case

setup_text_after() { { level 'RR!RR' "$camera9"; printf 'notes\n'; } >level.adofai; }
run_case text_after_the_level setup_text_after 'level.adofai\n1\n'
expect_status 0
expect_file_has less_midspin_bug.adofai $'}\r\nnotes\r'
done_case

setup_angles() { printf '\xef\xbb\xbf{\r\n\t"angleData": [0, 90, 999, 180, -45.5, 3.201651E-06, 0], \r\n\t"actions":\r\n\t[\r\n\t\t{ "floor": 2, "eventType": "MoveCamera", "angleOffset": 0 }\r\n\t],\r\n\t"decorations": []\r\n}\r\n' >level.adofai; }
run_case angle_list_midspin setup_angles 'level.adofai\n1\n'
expect_status 0
expect_file_has less_midspin_bug.adofai $'\t\t{ "floor": 3, "eventType": "MoveCamera", "angleOffset": 0 },\r'
done_case
run_case angle_list_speed setup_angles 'level.adofai\n2\n1\n1\n5\n150\n'
expect_status 0
done_case

setup_crlf_midspin() { level 'RR!RUU!!LL' "$camera9" | crlf >level.adofai; }
run_case crlf_level_midspin_pass setup_crlf_midspin 'level.adofai\r\n1\r\n'
expect_status 0
expect_file_has less_midspin_bug.adofai '"bpmMultiplier": 0.05},'
done_case

setup_no_last_line_end() { level 'RRR' '' | head -c -1 >level.adofai; }
run_case no_line_end_at_the_end setup_no_last_line_end 'level.adofai\n7\n0\n'
expect_status 0
done_case

setup_example() { cp "$examples/example.adofai" .; }
run_case example_midspin setup_example 'example.adofai\n1\n'
expect_status 0
done_case
run_case example_speed setup_example '"example.adofai"\n2\n1\n1\n8\n150\n'
expect_status 0
expect_file_has get_speed.adofai '"beatsPerMinute": 150.000000'
done_case

setup_korean_name() { level 'RRURR' '' >'레벨 파일.adofai'; }
run_case korean_name_answered setup_korean_name '레벨 파일.adofai\n1\n'
expect_status 0
expect_file_has less_midspin_bug.adofai '"pathData": "RRURR"'
done_case
run_case korean_name_on_the_command_line setup_korean_name '2\n0\n' '레벨 파일.adofai'
expect_status 0
expect_file_has get_speed.adofai '"pathData": "RRURR"'
done_case

setup_level() { level 'RRURR' '' >level.adofai; }
run_case missing_input setup_level 'missing.adofai\n2\n'
expect_status 1
expect_no_file get_speed.adofai
grep -qF missing.adofai "$work/$current.linux.err" || fail "Linux does not name the missing file"
done_case

run_case directory_as_input setup_level '.\n2\n'
expect_status 1
done_case

run_case not_a_number_ends_a_script setup_level 'level.adofai\nabc\n1\n'
expect_status 1
expect_count "$ask_pass" 1
expect_no_file less_midspin_bug.adofai
done_case

run_case answers_end_before_the_pass setup_level 'level.adofai\n'
expect_status 1
expect_no_file get_speed.adofai
expect_no_file less_midspin_bug.adofai
done_case

run_case answers_end_during_the_circles setup_level 'level.adofai\n2\n1\n1\n4\n'
expect_status 1
expect_no_file get_speed.adofai
done_case

setup_earlier_output() {
  setup_level
  printf 'earlier output\n' >get_speed.adofai
  mkdir sub
}
run_case input_is_the_output setup_earlier_output 'sub/../get_speed.adofai\n2\n'
expect_status 1
expect_file_has get_speed.adofai 'earlier output'
done_case

run_case earlier_output_replaced setup_earlier_output 'level.adofai\n2\n0\n'
expect_status 0
expect_file_has get_speed.adofai '"pathData": "RRURR"'
done_case

setup_output_is_a_directory() {
  setup_level
  mkdir less_midspin_bug.adofai
}
run_case output_cannot_be_written setup_output_is_a_directory 'level.adofai\n1\n'
expect_status 1
done_case

run_interrupt_case interrupt_while_asking setup_earlier_output 'level.adofai\n2\n1\n1\n' '끝타일은'
expect_status 130
expect_file_has get_speed.adofai 'earlier output'
[ "$(cat "$work/$current.windows.status")" = 58 ] ||
  fail "Windows exit status $(cat "$work/$current.windows.status"), expected 58 (STATUS_CONTROL_C_EXIT)"
done_case

# A long legal output name: the temporary name beside it is short.
long_name=$(printf 'n%.0s' $(seq 245)).adofai
run_case long_output_name setup_level '1\n' -o "$long_name" level.adofai
expect_status 0
expect_file_has "$long_name" '"pathData": "RRURR"'
done_case

setup_earlier_private_output() {
  setup_earlier_output
  chmod 0640 get_speed.adofai
}
run_case replaced_output_keeps_its_mode setup_earlier_private_output 'level.adofai\n2\n0\n'
expect_status 0
expect_file_has get_speed.adofai '"pathData": "RRURR"'
[ "$(stat -c %a "$work/$current.linux/get_speed.adofai")" = 640 ] ||
  fail "Linux: the replaced output's mode is $(stat -c %a "$work/$current.linux/get_speed.adofai"), not 640"
done_case

# Windows only: an output that is a device is refused (exit 1) and nothing
# is written. (Linux refuses devices too; the C++ end-to-end tests check it
# on a device node of their own.)
for device in NUL CON nul.adofai COM1 'AUX.txt' '\\.\NUL'; do
  current="device_output_${device//[^A-Za-z0-9.]/_}"
  case_failed=0
  dir="$work/$current.windows"
  mkdir "$dir"
  (cd "$dir" && setup_level && printf '1\n' | "$wine" "$windows_exe" -o "$device" level.adofai >"$dir.out" 2>"$dir.err")
  status=$?
  [ "$status" = 1 ] || fail "Windows -o $device: exit status $status, expected 1"
  files=$(cd "$dir" && LC_ALL=C ls -A)
  [ "$files" = level.adofai ] || fail "Windows -o $device left: $(echo $files)"
  iconv -f CP949 -t UTF-8 "$dir.err" | grep -qF "일반 파일이 아닌 것" ||
    fail "Windows -o $device: no refusal on standard error: $(iconv -f CP949 -t UTF-8 -c "$dir.err" | head -2)"
  done_case
done

# Windows only: a read-only older output is refused, by the dry run as by
# the run, and left as it was with nothing beside it. (On Linux a file's
# mode does not guard its name: it is replaced.)
for dry in '' -n; do
  current="read_only_older_output${dry:+_dry_run}"
  case_failed=0
  dir="$work/$current.windows"
  mkdir "$dir"
  (cd "$dir" && setup_level && printf 'older\r\n' >o.adofai && chmod a-w o.adofai &&
    "$wine" "$windows_exe" $dry --midspin -o o.adofai level.adofai >"$dir.out" 2>"$dir.err")
  status=$?
  [ "$status" = 1 ] || fail "Windows $dry: exit status $status, expected 1"
  files=$(cd "$dir" && LC_ALL=C ls -A)
  [ "$files" = "$(printf 'level.adofai\no.adofai')" ] || fail "Windows $dry left: $(echo $files)"
  [ "$(cat "$dir/o.adofai")" = "$(printf 'older\r')" ] || fail "Windows $dry changed the older output"
  iconv -f CP949 -t UTF-8 "$dir.err" | grep -qF "기존 파일이 읽기 전용입니다" ||
    fail "Windows $dry: no refusal on standard error: $(iconv -f CP949 -t UTF-8 -c "$dir.err" | head -2)"
  done_case
done

run_case help setup_level '' --help
expect_status 0
expect_out_has Usage
done_case
run_case version setup_level '' --version
expect_status 0
done_case
run_case unknown_option setup_level '1\n' --bogus
expect_status 2
done_case
run_case malformed_circle setup_level '' --circle 1-x@150 level.adofai
expect_status 2
done_case
run_case english_on_request setup_level 'level.adofai\n2\n0\n' --lang en
expect_status 0
expect_out_has 'Level file name, with its extension : 1. midspin pass 2. speed pass : '
done_case
run_case dry_run_with_changes setup_level '' -n --changes c.csv --midspin level.adofai
expect_status 0
expect_no_file less_midspin_bug.adofai
expect_file_has c.csv 'change,floor,new_floor,type,value,circle'
done_case
# A real run with its list of changes (and a speed timeline): the level and
# the lists are put in place together, over older ones, and the run ends.
setup_level_and_older_lists() {
  setup_level
  printf 'older list\r\n' >c.csv
  printf 'older level\r\n' >o.adofai
}
run_case level_with_changes setup_level_and_older_lists '' --changes c.csv --midspin -o o.adofai level.adofai
expect_status 0
expect_file_has c.csv 'change,floor,new_floor,type,value,circle'
done_case
run_case speed_with_changes_and_timeline setup_level '' --changes c.csv --timeline t.csv --circle 1-2@150 level.adofai
expect_status 0
expect_file_has c.csv 'inserted'
done_case
# Two names of one place, one of them through "..": refused before anything
# is written, on both systems.
setup_level_and_folder() {
  setup_level
  mkdir d
}
run_case list_and_timeline_in_one_place setup_level_and_folder '' --changes c.csv --timeline d/../c.csv --midspin level.adofai
expect_status 1
expect_no_file c.csv
done_case
# The output and its list in one folder under two names (a link to it).
setup_level_and_linked_folder() {
  setup_level
  mkdir real
  ln -s real alias
}
run_case output_and_list_through_a_linked_folder setup_level_and_linked_folder '' -o real/o.adofai --changes alias/o.adofai --midspin level.adofai
expect_status 1
expect_no_file real/o.adofai
done_case

# The time of every tile: its numbers are the same bytes on both systems.
run_case speed_with_times setup_lf_speed '' --lang en --times times.csv --circle 1-16@150 level.adofai
expect_status 0
expect_file_has times.csv 'floor,travel,bpm_before,bpm_after,ms_before,ms_after,time_before,time_after,mark'
done_case
run_case midspin_with_times setup_crlf_midspin '' -n --times times.csv --midspin level.adofai
expect_status 0
expect_file_has times.csv 'pair'
done_case

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
