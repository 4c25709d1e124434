#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one command inside a throw-away virtual machine that has Linux's own MIDI stack:
#
#   scripts/alsa-vm.sh [--timeout SECONDS] COMMAND [ARG...]
#
# The machine boots Debian's stock kernel under QEMU (software emulation), loads the ALSA
# sequencer (snd-seq), one virtual raw-MIDI card (snd-virmidi: /dev/snd/midiC0D0, bridged
# to the sequencer port "VirMIDI 0-0") and the "Midi Through" port (snd-seq-dummy), mounts
# this computer's / over 9p and runs the command there, chrooted: the host's own program
# with the host's libraries, in the same folder and environment, with /dev/null as input.
#
# The command's standard output and standard error come back separately, and its exit
# status is this script's. The machine's own failures: 124 the command did not end in
# time (the machine is stopped, default 600 s), 125 the machine could not be prepared or
# did not run the command (the message names the step). No machine outlives this script.
#
# The kernel package (linux-image-amd64's kernel) is fetched with apt-get download and
# unpacked into build/alsa-vm/ once; it is never installed on this computer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ZELPHORAN_VM_CACHE:-$root/build/alsa-vm}"

timeout_s=600
if [ "${1:-}" = "--timeout" ]; then
    timeout_s="${2:?--timeout needs a number of seconds}"
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: scripts/alsa-vm.sh [--timeout SECONDS] COMMAND [ARG...]" >&2
    exit 125
fi

step="starting"
fail()
{
    echo "alsa-vm: $step failed${1:+: $1}" >&2
    exit 125
}
trap 'fail "line $LINENO"' ERR

# The modules the machine loads, in this order after their dependencies, with their
# options: 9p over virtio for the host's files, then the MIDI stack.
wanted_modules=(virtio_pci 9pnet_virtio 9p snd-seq "snd-virmidi midi_devs=1" snd-seq-dummy)

#------------------------------------------------------------------------------
step="installing QEMU and busybox (scripts/setup.sh)"
if ! command -v qemu-system-x86_64 > /dev/null || ! [ -x /bin/busybox ] \
   || ! dpkg-query -W -f='${Status}' busybox-static 2>/dev/null | grep -q "install ok installed"; then
    "$root/scripts/setup.sh" vm >&2 || fail
fi

mkdir -p "$cache"
exec 9> "$cache/.lock"

prepare_kernel()
{
    local kdir="$cache/kernel"
    [ -f "$kdir/ready" ] && return 0

    step="fetching the kernel package (apt-get download)"
    rm -rf "$kdir" "$cache/unpack"
    mkdir -p "$cache/unpack"
    local package
    package="$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')"
    [ -n "$package" ] || fail "apt-cache names no kernel behind linux-image-amd64 (apt-get update?)"
    (cd "$cache/unpack" && apt-get download -q "$package" > /dev/null 2>&1) \
        || (apt-get update -qq && cd "$cache/unpack" && apt-get download -q "$package" > /dev/null) || fail

    step="unpacking the kernel package (dpkg-deb -x)"
    dpkg-deb -x "$cache/unpack/$package"_*.deb "$cache/unpack/root" || fail

    # The boot image holds the kernel compressed: unpacked once here, the machine boots
    # the ELF kernel directly (through its PVH entry), which saves seconds on every boot.
    step="decompressing the kernel"
    mkdir -p "$kdir.new/modules"
    local vmlinuz offset
    vmlinuz="$(ls "$cache/unpack/root/boot/"vmlinuz-*)"
    offset="$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$vmlinuz" | head -1 | cut -d: -f1)"
    [ -n "$offset" ] || fail "no xz stream in $vmlinuz"
    # (xz stops at the end of its stream: the rest of the boot image is not its input.)
    xz -dc --single-stream < <(tail -c +$((offset + 1)) "$vmlinuz" 2> /dev/null) > "$kdir.new/vmlinux" || fail
    [ "$(head -c 4 "$kdir.new/vmlinux" | od -An -c | tr -d ' ')" = "177ELF" ] || fail "the unpacked kernel is not an ELF file"

    # The modules with their dependencies (read from each module's own depends= field),
    # dependencies first.
    step="collecting the kernel modules"
    local moddir
    moddir="$(ls -d "$cache/unpack/root/lib/modules/"*)"
    local -A done_modules=()
    local order=()
    add_module()
    {
        local name="${1//-/_}" params="${2:-}" file dep
        [ -n "${done_modules[$name]:-}" ] && return 0
        file="$(find "$moddir/kernel" -name "$name.ko" -o -name "${name//_/-}.ko" | head -1)"
        if [ -z "$file" ]; then
            grep -q "/$name.ko\$\|/${name//_/-}.ko\$" "$moddir/modules.builtin" && { done_modules[$name]=1; return 0; }
            fail "module $1 is in neither the package nor the kernel"
        fi
        for dep in $(tr '\0' '\n' < "$file" | sed -n 's/^depends=//p' | tr ',' ' '); do
            add_module "$dep"
        done
        done_modules[$name]=1
        cp "$file" "$kdir.new/modules/"
        order+=("$(basename "$file")${params:+ $params}")
    }
    local m
    for m in "${wanted_modules[@]}"; do
        add_module ${m}
    done
    printf '%s\n' "${order[@]}" > "$kdir.new/modules/order"

    touch "$kdir.new/ready"
    mv "$kdir.new" "$kdir"
    rm -rf "$cache/unpack"
}

prepare_initramfs()
{
    # Rebuilt when this script changes: its init is written below.
    local key
    key="$(sha256sum "$0" | cut -c1-16)"
    [ -f "$cache/initramfs-$key.cpio" ] && return 0

    step="making the initramfs"
    local dir="$cache/initramfs.new"
    rm -rf "$dir" "$cache"/initramfs-*.cpio
    mkdir -p "$dir/bin" "$dir/proc" "$dir/sys" "$dir/dev" "$dir/mnt"
    cp /bin/busybox "$dir/bin/busybox"
    cp -r "$cache/kernel/modules" "$dir/modules"
    cat > "$dir/init" <<'INIT'
#!/bin/busybox sh
# The machine's first and only process: loads the modules, mounts the host's /, runs
# the command there and powers off, whatever happened.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

say() { echo "alsa-vm-guest: $*" > /dev/ttyS0; }
give_up() { say "failed: $*"; poweroff -f; }

run=""
for word in $(cat /proc/cmdline); do
    case "$word" in zelphoran.run=*) run="${word#zelphoran.run=}" ;; esac
done

say "step: loading the modules"
while read -r module params; do
    insmod "/modules/$module" $params || give_up "insmod $module"
done < /modules/order

say "step: mounting the host's files"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 hostroot /mnt || give_up "mount 9p"
mount -t proc proc /mnt/proc && mount -t sysfs sysfs /mnt/sys && mount -t devtmpfs devtmpfs /mnt/dev \
    || give_up "mount proc, sys, dev"
mkdir -p /mnt/dev/pts /mnt/dev/shm
# What udev would add: the links that process substitution and /dev/stdout need.
ln -s /proc/self/fd /mnt/dev/fd && ln -s /proc/self/fd/0 /mnt/dev/stdin && ln -s /proc/self/fd/1 /mnt/dev/stdout \
    && ln -s /proc/self/fd/2 /mnt/dev/stderr || give_up "link /dev/fd"
mount -t devpts devpts /mnt/dev/pts && mount -t tmpfs tmpfs /mnt/dev/shm || give_up "mount pts, shm"
# X's sockets cannot live on 9p: the machine's own displays get a folder of their own.
mkdir -p /mnt/tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /mnt/tmp/.X11-unix || give_up "mount /tmp/.X11-unix"
[ -e /mnt/dev/snd/seq ] || give_up "no /dev/snd/seq after loading the modules"

say "step: running the command"
chroot /mnt /bin/sh "$run/command.sh" < /dev/null > /dev/ttyS0 2>&1
say "step: done"
sync
poweroff -f
INIT
    chmod +x "$dir/init"
    (cd "$dir" && find . | busybox cpio -o -H newc 2> /dev/null) > "$cache/initramfs-$key.cpio.new" || fail
    mv "$cache/initramfs-$key.cpio.new" "$cache/initramfs-$key.cpio"
    rm -rf "$dir"
}

# One preparation at a time; runs themselves go side by side.
flock 9
prepare_kernel
prepare_initramfs
flock -u 9
initramfs="$(ls "$cache"/initramfs-*.cpio | head -1)"

#------------------------------------------------------------------------------
step="writing the command"
mkdir -p "$cache/runs"
# Folders left by runs that were killed outright (older than a day: no run lasts that long).
find "$cache/runs" -mindepth 1 -maxdepth 1 -mmin +1440 -exec rm -rf {} + 2> /dev/null || true
run="$(mktemp -d "$cache/runs/run.XXXXXX")"
qemu_pid=""
cleanup()
{
    if [ -n "$qemu_pid" ]; then kill -KILL "$qemu_pid" 2> /dev/null || true; wait "$qemu_pid" 2> /dev/null || true; fi
    rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

{
    echo "# The command, in the caller's environment and folder."
    export -p | grep -v -E '^declare -x (BASHOPTS|SHELLOPTS|BASH_[A-Z_]*|OLDPWD|SHLVL|_)='
    printf 'cd %q || exit 125\n' "$PWD"
    printf '%s > %q 2> %q\n' "$(printf '%q ' "$@")" "$run/stdout" "$run/stderr"
    printf 'echo $? > %q\n' "$run/status"
} > "$run/body.sh"
# The chroot's sh may not be bash: the body runs under bash, which reads export -p.
printf 'exec /bin/bash %q\n' "$run/body.sh" > "$run/command.sh"

step="running the virtual machine"
# Each process dies with its parent: the machine cannot outlive this script, even if it
# is killed without a chance to clean up.
setpriv --pdeathsig KILL timeout -k 5 "$timeout_s" \
    setpriv --pdeathsig KILL qemu-system-x86_64 \
        -M pc -accel tcg -smp 1 -m 1024 -nodefaults -no-user-config -no-reboot \
        -display none -monitor none -serial "file:$run/console" -nic none \
        -kernel "$cache/kernel/vmlinux" -initrd "$initramfs" \
        -append "console=ttyS0 quiet loglevel=3 cryptomgr.notests panic=-1 rdinit=/init zelphoran.run=$run" \
        -virtfs "local,path=/,mount_tag=hostroot,security_model=none,multidevs=remap" \
        < /dev/null > "$run/qemu.log" 2>&1 &
qemu_pid=$!
qemu_status=0
wait "$qemu_pid" || qemu_status=$?
qemu_pid=""

if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    [ -f "$run/stdout" ] && cat "$run/stdout"
    [ -f "$run/stderr" ] && cat "$run/stderr" >&2
    echo "alsa-vm: the command did not end within $timeout_s s: the virtual machine was stopped" >&2
    exit 124
fi
if ! [ -f "$run/status" ]; then
    last="$(grep -a 'alsa-vm-guest: ' "$run/console" 2> /dev/null | tail -1 | sed 's/.*alsa-vm-guest: //')"
    echo "alsa-vm: the virtual machine did not run the command (last: ${last:-it did not boot}; QEMU status $qemu_status)" >&2
    tail -n 20 "$run/console" "$run/qemu.log" >&2 2> /dev/null || true
    exit 125
fi
cat "$run/stdout"
cat "$run/stderr" >&2
exit "$(cat "$run/status")"
