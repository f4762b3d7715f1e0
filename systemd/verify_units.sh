#!/bin/sh
# The units as systemd reads them, for the game directory /srv/bbs/embrith:
# systemd-analyze verify says nothing of them, and the service's exposure
# by systemd-analyze security is at most 1.0 of 10 (10 on its scale of
# 100). The service runs the built embupdat in place of the installed one,
# which verify looks for.
# Usage: verify_units.sh SYSTEMD_ANALYZE EMBUPDAT UNIT_FOLDER
set -eu
analyze=$1 embupdat=$2 units=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
instance=srv-bbs-embrith
sed "s|^ExecStart=[^ ]*|ExecStart=$embupdat|" "$units/embupdat@.service" \
  > "$scratch/embupdat@$instance.service"
cp "$units/embupdat@.timer" "$scratch/embupdat@$instance.timer"
"$analyze" verify --man=no "$scratch/embupdat@$instance.service" "$scratch/embupdat@$instance.timer"
"$analyze" security --offline=true --threshold=10 --no-pager "$scratch/embupdat@$instance.service" \
  >"$scratch/security" 2>&1 || { cat "$scratch/security"; exit 1; }
