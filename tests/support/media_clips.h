#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// Small media clips made with ffmpeg the first time a test asks for them and kept in the build
// folder ("media_clips" beside the test programs). Each is written under a temporary name and
// renamed, so test processes running side by side never read a half-written clip. Video is
// 160x120 at 25 frames a second with a keyframe every second (-g 25).
namespace MediaClips {

// 5 s of H.264 video and AAC stereo in MP4.
QString mp4();
// mp4() with its index ahead of the media, as web servers offer video: opening it reads only
// the start of the file.
QString mp4IndexFirst();
// A minute of a 640x360 picture, no sound, index first: what a screenshot shows while it plays.
QString minuteMp4();
// Two minutes of 160x120 video, no sound, index first: an item long enough to have a resume point.
QString twoMinuteMp4();
// 5 s in Matroska: one video track, audio tracks "spa" (6 channels, title "Latino") and "eng"
// (2 channels, untitled), and text subtitles "spa" and "eng" (SubRip).
QString mkvWithTracks();
// 5 s in an MPEG transport stream.
QString mpegTs();
// 30 s in an MPEG transport stream, otherwise as mpegTs(): a movie long enough that opening it
// reads only its start and its last 250,000 bytes (where the length is read), never its middle.
QString longMpegTs();
// mp4() with a 64x48 PNG cover picture attached (an "attached pic" video stream).
QString mp4WithCover();
// 5 s of a 4:3 picture (320x240) in four solid quadrants, in MP4: red top left, green top
// right, blue bottom left, white bottom right; silent stereo sound.
QString quadrants();
// The colours of quadrants(), in that order.
QList<QColor> quadrantColours();
// 12 s cut into 1 s MPEG-TS segments: the folder holding "index.m3u8" and "seg0.ts"…"seg11.ts".
QString hlsFolder();
int hlsSegmentCount();

QByteArray readAll(const QString& file);

} // namespace MediaClips
