;; SPDX-FileCopyrightText: 2026 the star-matrix developers
;; SPDX-License-Identifier: MIT

;; The terminal's output, for the page's WASI host: fd_write for standard
;; output and error, which keeps what the program writes in two queues in
;; its own memory until the host takes them as the program stops.  The
;; program writes a cell a call, thousands of calls for a large matrix;
;; made from WebAssembly into JavaScript, each went through the wrapper the
;; browser makes for such a call and the host's code run for the first
;; time, which was most of the page's first star (doc/performance.md, The
;; page).  Here each call stays within WebAssembly.
;;
;; The screen's queue holds what is written to either descriptor, in order;
;; the output's, what is written to standard output alone.  The host places
;; them in a page it adds to the program's memory, each `room` bytes long.
(module
  (import "host" "memory" (memory 0))
  ;; Called with a write that does not fit: the host takes what is queued
  ;; and then that write, and the queues are empty again.
  (import "host" "spill" (func $spill (param $fd i32) (param $base i32) (param $length i32)))

  (global $screen (mut i32) (i32.const 0))
  (global $screenLength (mut i32) (i32.const 0))
  (global $output (mut i32) (i32.const 0))
  (global $outputLength (mut i32) (i32.const 0))
  (global $room (mut i32) (i32.const 0))

  ;; Places the screen's queue at `at` and the output's right after it.
  (func (export "place") (param $at i32) (param $room i32)
    (global.set $screen (local.get $at))
    (global.set $output (i32.add (local.get $at) (local.get $room)))
    (global.set $room (local.get $room))
    (call $empty))

  (func (export "screen") (result i32) (global.get $screen))
  (func (export "screenLength") (result i32) (global.get $screenLength))
  (func (export "output") (result i32) (global.get $output))
  (func (export "outputLength") (result i32) (global.get $outputLength))

  (func $empty (export "empty")
    (global.set $screenLength (i32.const 0))
    (global.set $outputLength (i32.const 0)))

  ;; A byte at a time: a cell is a few bytes, and so needs no bulk memory,
  ;; which older browsers lack.
  (func $copy (param $to i32) (param $from i32) (param $length i32)
    (local $end i32)
    (local.set $end (i32.add (local.get $from) (local.get $length)))
    (block $done
      (loop $byte
        (br_if $done (i32.ge_u (local.get $from) (local.get $end)))
        (i32.store8 (local.get $to) (i32.load8_u (local.get $from)))
        (local.set $to (i32.add (local.get $to) (i32.const 1)))
        (local.set $from (i32.add (local.get $from) (i32.const 1)))
        (br $byte))))

  ;; WASI's fd_write: the buffers of the `count` iovecs at `iovs`, their
  ;; total length put at `written`.  Descriptors 1 and 2 only.
  (func (export "fd_write") (param $fd i32) (param $iovs i32) (param $count i32) (param $written i32) (result i32)
    (local $base i32)
    (local $length i32)
    (local $total i32)
    (local $toOutput i32)
    (local.set $toOutput (i32.eq (local.get $fd) (i32.const 1)))
    (if (i32.and (i32.eqz (local.get $toOutput)) (i32.ne (local.get $fd) (i32.const 2)))
      (then (return (i32.const 8))))  ;; WASI's EBADF
    (block $done
      (loop $iovec
        (br_if $done (i32.eqz (local.get $count)))
        (local.set $base (i32.load (local.get $iovs)))
        (local.set $length (i32.load offset=4 (local.get $iovs)))
        ;; The screen's room is the one to check: every byte queued for
        ;; output is queued for the screen too, so the output's queue is
        ;; never the fuller.
        (if (i32.le_u (local.get $length) (i32.sub (global.get $room) (global.get $screenLength)))
          (then
            (call $copy (i32.add (global.get $screen) (global.get $screenLength)) (local.get $base) (local.get $length))
            (global.set $screenLength (i32.add (global.get $screenLength) (local.get $length)))
            (if (local.get $toOutput)
              (then
                (call $copy (i32.add (global.get $output) (global.get $outputLength)) (local.get $base) (local.get $length))
                (global.set $outputLength (i32.add (global.get $outputLength) (local.get $length))))))
          (else (call $spill (local.get $fd) (local.get $base) (local.get $length))))
        (local.set $total (i32.add (local.get $total) (local.get $length)))
        (local.set $iovs (i32.add (local.get $iovs) (i32.const 8)))
        (local.set $count (i32.sub (local.get $count) (i32.const 1)))
        (br $iovec)))
    (i32.store (local.get $written) (local.get $total))
    (i32.const 0)))
