#!/usr/bin/env bash
# A check, made once by hand (not part of the test command), that Debian's
# Ardour 7 finds the LV2 bundle in ~/.lv2 without any setting, renders it
# and restores it from a saved session. Everything happens in a scratch
# home of its own, with Ardour's dummy audio backend; nothing outside the
# scratch folder is touched.
#
#   scripts/check-ardour-lv2.sh [BUILD_DIR]     (default build/release)
#
# 1. installs BUILD_DIR's Tonmark.lv2 into <scratch>/home/.lv2;
# 2. ardour7-lua: the plug-in is among Ardour's plug-ins, with its 16 presets;
#    a new session records 3 s of the dummy backend's test signal on a
#    stereo track, moves the take to 1 s, adds Tonmark with the preset
#    "Crunch" and "Color" at 0.9, and saves;
# 3. ardour7-export renders the session through the plug-in;
# 4. ardour7-lua reopens the session: the plug-in comes back with its values,
#    and saved again its state is the one it was restored from;
# 5. the recorded take is rendered by the VST 2 module (tonmark-render) with
#    the same settings and compared with Ardour's render.
# Exit status 0 when every step holds. Needs Debian's `ardour` package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
for tool in ardour7-lua ardour7-export python3; do
  command -v "$tool" >/dev/null || { echo "check-ardour-lv2: $tool not found (apt-get install ardour)" >&2; exit 1; }
done
[ -f "$build/Tonmark.lv2/manifest.ttl" ] || { echo "check-ardour-lv2: no bundle in $build/Tonmark.lv2" >&2; exit 1; }
[ -x "$build/tools/tonmark-render" ] || { echo "check-ardour-lv2: no $build/tools/tonmark-render" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tonmark-ardour.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
mkdir -p "$HOME"
unset LV2_PATH
cmake --install "$build" --component lv2 --prefix "$HOME/.lv2" >/dev/null
session="$scratch/session"

step() { echo "== $*"; }
lua() { # runs a Lua script in ardour7-lua; fails when it prints no "ok"
  local out
  out=$(timeout 300 ardour7-lua "$1" 2>&1) || true
  printf '%s\n' "$out" | grep -E '^(found|preset|param|ok|FAIL)' || true
  printf '%s\n' "$out" | grep -qx ok || { printf '%s\n' "$out" >&2; echo "check-ardour-lv2: $2 failed" >&2; exit 1; }
}

step "Ardour finds the plug-in in ~/.lv2, records a take and adds the plug-in"
cat > "$scratch/make.lua" <<LUA
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_device_name("Sine Sweep Swell")
assert(create_session("$session", "check", 48000))
local presets = 0
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.unique_id == "urn:velkora:tonmark" then
    print("found", p.name, p.unique_id)
    for pset in p:get_presets():iter() do presets = presets + 1 end
  end
end
print("presets", presets)
if presets ~= 16 then print("FAIL: 16 presets expected") return end
local t = Session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
t:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(3000000)
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
t:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)
-- The take at 1 s, without fades, so the plug-in sees exactly the recorded
-- samples after a second of silence.
local length = 0
for r in t:playlist():region_list():iter() do
  local ar = r:to_audioregion()
  ar:set_fade_in_active(false)
  ar:set_fade_out_active(false)
  r:set_position(Temporal.timepos_t(48000))
  length = r:length():samples()
end
Session:locations():session_range_location():set_end(Temporal.timepos_t(48000 + length), false)
local p = ARDOUR.LuaAPI.new_plugin(Session, "urn:velkora:tonmark", ARDOUR.PluginType.LV2, "Crunch")
if p:isnil() then print("FAIL: no plug-in") return end
t:add_processor_by_index(p, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param(p, 10, 0.9)
ARDOUR.LuaAPI.usleep(500000)
Session:save_state("", false, false, false, false, false)
close_session()
print("ok")
LUA
lua "$scratch/make.lua" "making the session"

step "ardour7-export renders the session through the plug-in"
timeout 300 ardour7-export -s 48000 -b float -o "$scratch/ardour.wav" "$session" check >/dev/null 2>&1
[ -s "$scratch/ardour.wav" ] || { echo "check-ardour-lv2: ardour7-export wrote nothing" >&2; exit 1; }

step "Ardour reopens the session with the plug-in's values and state"
cat > "$scratch/reopen.lua" <<LUA
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(load_session("$session", "check"))
local p = Session:route_by_name("Guitar"):nth_plugin(0)
if p:isnil() or p:display_name() ~= "Velkora Tonmark" then print("FAIL: plug-in not restored") return end
local expected = {0.8, 0.08, 0.66, 0.1, 0.12, 0.55, 0.7, 1, 0.15, 0.77, 0.9}
local plug = p:to_insert():plugin(0)
for i = 0, 10 do
  local v = ARDOUR.LuaAPI.get_processor_param(p, i, true)
  print("param", plug:parameter_label(i), v)
  if math.abs(v - expected[i + 1]) > 1e-6 then print("FAIL: " .. plug:parameter_label(i)) return end
end
-- Saved again, the plug-in's state must be the one it was restored from.
ARDOUR.LuaAPI.usleep(500000)
Session:save_state("", false, false, false, false, false)
close_session()
print("ok")
LUA
lua "$scratch/reopen.lua" "reopening the session"
mapfile -t states < <(grep -rl "urn:velkora:tonmark#state" "$session/plugins" | sort)
[ ${#states[@]} -ge 2 ] || { echo "check-ardour-lv2: the session holds no saved plug-in state" >&2; exit 1; }
block() { sed -n '/tonmark#state/,/"""/p' "$1"; }
[ "$(block "${states[0]}")" = "$(block "${states[-1]}")" ] ||
  { echo "check-ardour-lv2: the state saved after reopening differs from the one restored" >&2; exit 1; }
echo "saved state: ${states[0]#"$scratch/"}, the same after reopening: ${states[-1]#"$scratch/"}"

step "the same take through the VST 2 module, compared with Ardour's render"
takes=("$session"/interchange/*/audiofiles/*%L.wav)
python3 - "${takes[0]}" "${takes[0]/\%L.wav/%R.wav}" "$scratch/take.wav" <<'PY'
import array, struct, sys
def read(path):
    data = open(path, 'rb').read()
    pos, fmt, body = 12, None, b''
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            tag, channels, rate = struct.unpack('<HHI', chunk[:8])
            if tag == 0xFFFE: tag = struct.unpack('<H', chunk[24:26])[0]
            fmt = (tag, channels, rate, struct.unpack('<H', chunk[14:16])[0])
        elif cid == b'data':
            body = chunk
        pos += 8 + size + (size & 1)
    assert fmt and fmt[0] == 3 and fmt[3] == 32, f'{path}: not 32-bit float'
    samples = array.array('f'); samples.frombytes(body)
    return fmt[2], samples
rate, left = read(sys.argv[1]); _, right = read(sys.argv[2])
out = array.array('f', [0.0]) * (2 * (48000 + len(left)))
out[2 * 48000::2] = left; out[2 * 48000 + 1::2] = right
fmt = struct.pack('<HHIIHH', 3, 2, rate, rate * 8, 8, 32)
body = out.tobytes()
with open(sys.argv[3], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 20 + len(fmt) + len(body)) + b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
    f.write(b'data' + struct.pack('<I', len(body)) + body)
PY
"$build/tools/tonmark-render" "$scratch/take.wav" -o "$scratch/vst2.wav" --program 5 --set Color=0.9 >/dev/null
python3 - "$scratch/ardour.wav" "$scratch/vst2.wav" <<'PY'
import array, struct, sys
def read(path):
    data = open(path, 'rb').read()
    pos, body = 12, b''
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        if cid == b'data': body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    s = array.array('f'); s.frombytes(body); return s
a, b = read(sys.argv[1]), read(sys.argv[2])
n = min(len(a), len(b))
lead = 2 * 48000  # the second of silence: the effect's start-up transient
peak = max(abs(x) for x in b[lead:n])
diff = max(abs(a[i] - b[i]) for i in range(lead, n))
equal = sum(1 for i in range(lead, n) if a[i] == b[i])
print(f'frames: Ardour {len(a) // 2}, VST 2 {len(b) // 2}; after the lead-in: peak {peak:.4f}, '
      f'largest difference {diff:.3g}, {100.0 * equal / (n - lead):.1f}% of the samples equal')
sys.exit(0 if len(a) == len(b) and peak > 0.1 and diff < 1e-3 else 1)
PY
echo "check-ardour-lv2: Ardour 7 finds, renders and restores the LV2 plug-in"
