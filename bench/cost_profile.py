"""Where a program's instructions go, from a callgrind output file (valgrind --tool=callgrind):
its costs gathered into the groups a player's work falls into, by the names of the functions
and, where a library exports no name for the code, by the library.

Callgrind counts the instructions run in user space: what the kernel does for a process (its
wake-ups, the sound server's socket, the X server's) is not in them; the system time is.

Two figures per group. Self: the instructions executed in the group's own functions; these add
up to the whole. Inclusive: the largest costs of the group's functions with everything they
call; these nest (a decoder's chain function includes the decoding), so they are shown, not
added. Usage: cost_profile.py <callgrind.out> [title]
"""

import os
import re
import sys
from collections import defaultdict

# (group, its functions, libraries whose unnamed code belongs to it, the functions whose
# inclusive cost is the group's work and no one else's: entry points, not what passes data on).
GROUPS = [
    ("decoding", r"mpg123|INT123_|synth_|dct64|gst_audio_decoder_|mpeg_audio_parse|gst_base_parse",
     r"libmpg123|libgstmpg123", r"^mpg123_decode_frame|gst_mpg123_audio_dec_handle_frame"),
    ("conversion/resampling",
     r"gst_audio_convert|gst_audio_converter|gst_audio_resample|gst_audio_quantize|audio_orc_|"
     r"^orc_|gst_audio_channel_mix|gst_base_transform",
     r"liborc|libgstaudioconvert|libgstaudioresample",
     r"^gst_audio_converter_samples|^gst_audio_channel_mixer_samples|"
     r"^gst_audio_resampler_resample|^gst_audio_quantize_samples"),
    ("the feeder's wake-ups", r"GstAudioPlayer::Output::feed|gst_app_sink_|gst_app_src_",
     r"libgstapp", r"^GstAudioPlayer::Output::feed"),
    ("the player's timers (main thread)",
     r"GstAudioPlayer::(checkTimeline|updateWatchdog|applyOutputState|position)|"
     r"GstAudioPlayer::Output::(heard|clockPosition|earliestAudible)|"
     r"BlessingAudioHandler::_onPosition|gst_element_query_position|gst_element_get_state", None,
     r"GstAudioPlayer::(checkTimeline|updateWatchdog|applyOutputState|position)\b|"
     r"BlessingAudioHandler::_onPosition"),
    ("the sink's", r"gst_audio_base_sink|gst_audio_ring_buffer|gst_pulse|pulsesink|^pa_|"
     r"gst_audio_clock|gst_system_clock|gst_clock_", r"libpulse|libgstpulseaudio",
     r"^gst_audio_base_sink_render|^gst_audio_ring_buffer_commit|^pa_mainloop_run|"
     r"^gst_audio_clock_get_time|^gst_system_clock_id_wait"),
    ("the scene graph's frames",
     r"QSG|QQuickWindowPrivate::(render|polish|sync|deliverUpdate)|QQuickWindow::(update|"
     r"event)|QRasterPaintEngine|QPainter::|qt_blend|qt_fetch|qt_memfill|QXcbBackingStore|"
     r"QXcbWindow::|QBackingStore|QRasterizer|QQuickText::updatePaintNode|QQuickTextNode|"
     r"QUnifiedTimer|QAnimationDriver|QQuickAnimatorController|updatePaintNode",
     r"libxcb|libQt6XcbQpa|libpixman",
     r"^QQuickWindowPrivate::(polishItems|syncSceneGraph|renderSceneGraph)|"
     r"^QPainter::drawGlyphRun|^Q(Xcb)?BackingStore::flush|^QUnifiedTimer::updateAnimationTimers"),
    ("the state shown: view models, text layout",
     r"PlaybackStateProvider|HomeViewModel::|PlaybackDisplay|SessionEndTime|QQuickTextPrivate::|"
     r"QQuickText::", None,
     r"^BlessingAudioHandler::playbackStateChanged|^HomeViewModel::refresh|"
     r"^QQuickTextPrivate::updateSize"),
    ("startup: libraries, QML, types, fonts",
     r"QQmlApplicationEngine::load|QQmlComponent::|QQmlTypeLoader|QQmlObjectCreator|velamorMain|"
     r"QQmlEngine::QQmlEngine|QQmlMetaType|QFontDatabase|QFontEngineFT|QFontconfigDatabase|"
     r"qmlRegister|QQmlPrivate::qmlregister|QQmlImport|FcConfig|FT_",
     r"libfontconfig|libfreetype|libharfbuzz|libexpat|ld-linux",
     r"^QQmlApplicationEngine::load|^QQmlComponent::create\b|^velamorMain|^QFontDatabase::"),
    ("QML bindings and JavaScript", r"QQmlBinding|QV4::|QQmlPropertyBinding|QQmlNotifier|"
     r"QQmlBoundSignal|QQmlJavaScript", r"libQt6Qml",
     r"^QQmlBinding::update\b|^QQmlBoundSignalExpression::evaluate|^QQmlNotifier::emitNotify"),
    ("D-Bus (media controls)", r"QDBus|dbus_|Mpris", r"libdbus|libQt6DBus",
     r"^QDBusConnectionPrivate::|^QDBusConnection::(send|call)|^MprisPlayerAdaptor::|"
     r"^MprisMediaSessionService::|^dbus_watch_handle|^dbus_connection_dispatch"),
    ("memory: allocation and copies",
     r"^(malloc|free|calloc|realloc|_int_malloc|_int_free|operator new|operator delete|g_slice_|"
     r"g_malloc|g_free|gst_mini_object_|gst_buffer_|gst_memory_|__memcpy|__memset|memcpy|memset|"
     r"memmove|__memmove)", None, None),
    ("locks", r"pthread_mutex|pthread_cond|g_mutex|g_cond|g_rec_mutex|__lll_|futex|"
     r"std::condition_variable|std::mutex", None, None),
]
COMPILED = [(name, re.compile(functions), re.compile(libraries) if libraries else None,
             re.compile(entries) if entries else None)
            for name, functions, libraries, entries in GROUPS]
# Where every thread or event loop begins: their inclusive costs say nothing of what is done.
GENERIC = re.compile(r"^(clone|start_thread|\(below main\)|main|_start|__libc_start|_dl_|"
                     r"gst_pad_push|gst_pad_chain|gst_proxy_pad|g_main_|g_thread_proxy|"
                     r"gst_task_func|QCoreApplication::exec|QGuiApplication::exec|QEventLoop|"
                     r"QEventDispatcher|QThreadPoolThread|QThread|g_thread_pool|0x)")
# Code without a library: generated at run time (Orc's conversion kernels, QML's JIT).
GENERATED = "???"


def _resolve(table, value):
    """A compressed name: "(id) name" defines id, "(id)" refers to it."""
    if not value.startswith("("):
        return value
    ident, _, name = value[1:].partition(")")
    name = name.strip()
    if name:
        table[ident] = name
    return table.get(ident, value)


def parse(path):
    """Instructions per function: (self, inclusive, total), keyed by (library, function)."""
    objects, functions = {}, {}
    own = defaultdict(int)
    called = defaultdict(int)
    ob = fn = cob = cfn = None
    in_call = False
    total = 0
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            first = line[:1]
            if first.isdigit() or first in "+-*":
                fields = line.split()
                cost = int(fields[1]) if len(fields) > 1 else 0
                if in_call:
                    callee = (cob or ob, cfn)
                    # A function's calls to itself are already in its cost.
                    if callee != (ob, fn):
                        called[(ob, fn)] += cost
                    in_call = False
                    cob = None
                else:
                    own[(ob, fn)] += cost
                continue
            if line.startswith(("summary:", "totals:")):
                total = max(total, int(line.split()[1]))
                continue
            key, _, value = line.rstrip("\n").partition("=")
            if key == "ob":
                ob = _resolve(objects, value)
            elif key == "cob":
                cob = _resolve(objects, value)
            elif key == "fn":
                fn = _resolve(functions, value)
            elif key == "cfn":
                cfn = _resolve(functions, value)
            elif key == "calls":
                in_call = True
    inclusive = {key: own[key] + called[key] for key in set(own) | set(called)}
    return own, inclusive, total or sum(own.values())


def group_of(library, function):
    for name, functions, _, _ in COMPILED:
        if functions.search(function or ""):
            return name
    base = os.path.basename(library or "")
    for name, _, libraries, _ in COMPILED:
        if libraries and libraries.search(base):
            return name
    return None


def short(function, width=70):
    # The parameter list, not a name such as "(below main)".
    function = re.sub(r"(?<=[\w>])\(.*\)( const)?$", "", function or "?")
    return function if len(function) <= width else function[:width - 1] + "…"


def report(path, title, out=sys.stdout):
    own, inclusive, total = parse(path)
    print(f"{title}: {total / 1e9:.2f} G instructions (callgrind Ir)", file=out)
    selfs = defaultdict(int)
    unattributed = defaultdict(int)
    for (library, function), cost in own.items():
        group = group_of(library, function)
        if group:
            selfs[group] += cost
        else:
            unattributed[os.path.basename(library or "?")] += cost
    print(f"  {'group':42} {'self':>14}  inclusive costs of its entry points (they nest)",
          file=out)
    for name, _, _, entries in COMPILED:
        members = sorted(((cost, function) for (_, function), cost in inclusive.items()
                          if entries and entries.search(function or "")), reverse=True)[:3]
        top = ", ".join(f"{short(function, 44)} {100 * cost / total:.1f}%"
                        for cost, function in members)
        print(f"  {name:42} {selfs[name] / 1e9:5.2f} G {100 * selfs[name] / total:5.1f}%  {top}",
              file=out)
    rest = sum(unattributed.values())
    libraries = ", ".join(
        f"{'generated at run time' if library == GENERATED else library} {100 * cost / total:.1f}%"
        for library, cost in sorted(unattributed.items(), key=lambda item: -item[1])[:6])
    print(f"  {'not attributed':42} {rest / 1e9:5.2f} G {100 * rest / total:5.1f}%  by library: "
          f"{libraries}", file=out)
    roots = sorted(((cost, function) for (_, function), cost in inclusive.items()
                    if function and not GENERIC.search(function)), reverse=True)[:10]
    print("  largest inclusive costs: " + "; ".join(
        f"{short(function, 50)} {100 * cost / total:.1f}%" for cost, function in roots), file=out)


if __name__ == "__main__":
    report(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else os.path.basename(sys.argv[1]))
