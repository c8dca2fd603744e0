#!/usr/bin/env bash
# A native crash's report through the player and back: the game's data (crash reporting on, as
# its settings have it, aimed at the recording collector AnalyticsServer.py) played until the game
# has logged its start-up lines, then the player crashed by a SIGSEGV. The live report is in the
# bundle identifier's own folder. The next start sends it: the collector gets one native report
# naming the signal and the bundle, with the standard fields in their order and the crashed run's
# newest log lines, and the pending copy is consumed.
# Usage: RunCrashReportRoundTrip.sh <WritePlayerData> <trelm_player> <AnalyticsServer.py> <work folder>
set -euo pipefail
writer="$1" player="$2" collector="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/cache" "$work/data"
server="" child=""
trap '[ -z "$child" ] || kill -KILL "$child" 2>/dev/null || true; [ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
fail() {
  echo "$1"
  for file in "$work"/*.err "$work"/*.log "$work"/*.out; do
    [ -f "$file" ] && { echo "--- $file"; tail -50 "$file"; }
  done
  exit 1
}
python3 "$collector" >"$work/collector.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 200); do
  port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/collector.log")"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "the collector printed no port"
"$writer" "$work/bundle/Data" --analytics-server "http://127.0.0.1:$port" >"$work/writer.out" 2>&1 || fail "the data writer failed"
grep -q "<key>CFBundleIdentifier</key>" "$work/bundle/Info.plist" || fail "the bundle has no identifier"
export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
"$player" --headless --bundle "$work/bundle" --frames 1000000 -audio-output none >"$work/crash.out" 2>"$work/crash.err" &
child=$!
trigger="Ads: interstitial loaded"
for _ in $(seq 1 600); do
  grep -qxF "$trigger" "$work/crash.err" && break
  sleep 0.1
done
grep -qxF "$trigger" "$work/crash.err" || fail "the crashing run's game logged no \"$trigger\" in 60 s"
kill -SEGV "$child"
status=0
wait "$child" || status=$?
child=""
[ "$status" -ne 0 ] || fail "the crashed run ended with status 0"
reports="$work/cache/trelm3d"
[ -f "$reports/TrelmCrashReporter/com.trelmgames.capsules/live_report.plcrash" ] || fail "no live report in the bundle identifier's folder"

status=0
timeout 300 "$player" --headless --bundle "$work/bundle" --frames 300 -audio-output none >"$work/second.out" 2>"$work/second.err" || status=$?
[ "$status" -eq 0 ] || fail "the second run ended with status $status"
cat "$work/second.out" "$work/second.err" | grep -q "^Uploading Crash Report$" || fail "the second run sent no crash report"
for _ in $(seq 1 100); do
  grep -q "^native log " "$work/collector.log" && break
  sleep 0.1
done
[ "$(grep -c '^native signal=' "$work/collector.log")" -eq 1 ] || fail "the collector did not get one native report"
grep -qx "native signal=SIGSEGV name=com.trelmgames.capsules threads=[1-9][0-9]*" "$work/collector.log" || fail "the report does not name the signal and the bundle"
# "build_tags" only when the build has tags, which the game's has not.
keys="app_build,install_mode,install_store,name,version,build_guid,client_report_id,client_ts,userid,debug_device,cpu,cpu_count,cpu_freq"
keys+=",device_info_flags,device_model,device_ram,screen_size,screen_dpi,refresh_rate,sensor_flags,system_language,device_type,device_vram"
keys+=",enabled_vr_devices,gpu_api,gpu_caps,gpu_copy_texture_support,gpu_device_id,gpu_vendor_id,gpu_driver,gpu_max_cubemap_size"
keys+=",gpu_max_texture_size,gfx,gpu_render_texture_support,gpu_shader_caps,gpu_supported_render_target_count,gpu_texture_format_support"
keys+=",gpu_vendor,gpu_version,is_editor,is_fullscreen,is_wsar_remote,is_ar_app,localprojectid,os_family,os,platform,platformid,appid"
keys+=",screen_orientation,scripting_backend,sessionid,sdk_ver,sdk_ver_full,vr_device_name,vr_device_model,counter,native_crash"
keys+=",log_messages,user_metadata"
grep -qx "native keys $keys" "$work/collector.log" || fail "the report's fields are not the standard ones in order"
# Its log lines are the crashed run's, its newest one logged no earlier than the trigger.
lines="$(sed -n 's/^native log //p' "$work/collector.log")"
[ -n "$lines" ] || fail "the report carries no log lines"
while IFS= read -r line; do
  grep -qxF "$line" "$work/crash.err" || fail "the report's log line \"$line\" is not the crashed run's"
done <<<"$lines"
newest="$(grep -nxF "$(tail -1 <<<"$lines")" "$work/crash.err" | tail -1 | cut -d: -f1)"
[ "$newest" -ge "$(grep -nxF "$trigger" "$work/crash.err" | head -1 | cut -d: -f1)" ] || fail "the report's newest log line is older than the trigger"
[ ! -e "$reports/CrashReports/crash-pending.plcrash" ] || fail "the pending copy was not consumed"
[ ! -e "$reports/TrelmCrashReporter/com.trelmgames.capsules/live_report.plcrash" ] || fail "the live report was kept"
echo "crash report round trip: passed ($(wc -l <<<"$lines") log lines)"
