// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The line field as a terminal's keyboard: Enter, Ctrl+D and pastes of
// several lines go to the line discipline; Ctrl+Z puts 0x1A, the program's
// own end of input, into the line.  The browser does all other editing.
// discipline is a LineDiscipline; returns take(), which empties the field
// and gives what it held.
export function attachField(field, discipline) {
  const take = () => {
    const line = field.value;
    field.value = '';
    return line;
  };
  field.form.addEventListener('submit', (event) => {
    event.preventDefault();
    discipline.enter(take());
  });
  field.addEventListener('keydown', (event) => {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
    const key = event.key.toLowerCase();
    if (key === 'd') {
      event.preventDefault();
      discipline.endOfLine(take());
    } else if (key === 'z') {
      event.preventDefault();
      field.setRangeText('\x1a', field.selectionStart, field.selectionEnd, 'end');
    }
  });
  // Text without a line end the browser pastes as it does.
  field.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = field;
    const { value: rest, caret } = discipline.paste(value.slice(0, selectionStart), text, value.slice(selectionEnd));
    field.value = rest;
    field.setSelectionRange(caret, caret);
  });
  return take;
}
