#!/usr/bin/env python3
"""Prints the video and time-code fields MediaInfo's JSON report gives for a
file, one "name=value" a line."""
import json
import subprocess
import sys

report = json.loads(subprocess.run(['mediainfo', '--Output=JSON', sys.argv[1]], check=True,
                                   capture_output=True).stdout)
for track in report['media']['track']:
    kind = track.get('@type')
    if kind == 'Video':
        for key in ('FrameCount', 'Width', 'Height', 'Format', 'Format_Profile', 'FrameRate'):
            print('video.%s=%s' % (key, track.get(key, '')))
    elif kind == 'Other' and track.get('TimeCode_FirstFrame'):
        print('timecode=%s' % track['TimeCode_FirstFrame'])
    elif kind == 'Audio':
        print('audio.FrameCount=%s' % track.get('FrameCount', ''))
