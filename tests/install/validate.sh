#!/usr/bin/env bash
# Runs one of the desktops' validators (the command line given); exit code 77, which CTest counts as skipped,
# when the tool is not installed.
if ! command -v "$1" > /dev/null; then
    echo "$1 is not installed (scripts/setup.sh installs it)"
    exit 77
fi
exec "$@"
