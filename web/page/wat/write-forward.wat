;; SPDX-FileCopyrightText: 2026 the star-matrix developers
;; SPDX-License-Identifier: MIT

;; The program's fd_write, forwarded to the write queue's (write-queue.wat)
;; through the table's one slot, where the host puts it.  The queue needs
;; the program's memory, so it is made after the program, which needs its
;; fd_write when it is made.  A call from one module into another stays
;; within WebAssembly.
(module
  (type $write (func (param i32 i32 i32 i32) (result i32)))
  (table (export "table") 1 funcref)
  (func (export "fd_write") (type $write)
    (call_indirect (type $write)
      (local.get 0) (local.get 1) (local.get 2) (local.get 3) (i32.const 0))))
