# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the other scripts: each step says how long it took, so that the time of a
# run can be read from its log.   took "what" START_SECONDS
took() { echo "--- $1: $(( SECONDS - $2 )) s"; }
