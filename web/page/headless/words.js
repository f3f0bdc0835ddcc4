// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's own words, in English and Czech; the program's are its own,
// Czech, in both.

export const WORDS = {
  en: {
    title: 'star-matrix: a star in a square matrix',
    about: 'The program asks for the size of a square matrix. Type an odd whole number from 1 to 99 '
      + 'and press Enter: it prints the matrix with a star of ones on zeros. Press Enter once more to end it.',
    keys: 'Type after the prompt; on a phone or tablet, tap the screen to bring up the keyboard, and its '
      + 'Go or Send key is Enter. The End input button, or Ctrl+D on an empty line, ends the input. '
      + 'A matrix wider than the screen scrolls sideways within it; its picture shows it whole. '
      + 'Save keeps the screen\'s text in a file.',
    screen: 'Screen of the program star-matrix',
    line: 'Your answer to the program',
    endInput: 'End input',
    save: 'Save',
    picture: (size) => `The printed ${size} × ${size} matrix`,
    ended: (status) => `star-matrix ended with exit status ${status}.`,
    again: 'Run again',
    licences: 'Licences',
    noWebAssembly: 'This browser cannot run WebAssembly, which the program needs. '
      + 'A current Firefox, Chrome, Edge or Safari can.',
    failed: (error) => `The program could not start: ${error}`,
  },
  cs: {
    title: 'star-matrix: hvězda ve čtvercové matici',
    about: 'Program se zeptá na rozměr čtvercové matice. Napište liché celé číslo od 1 do 99 '
      + 'a stiskněte Enter: vypíše matici s hvězdou z jedniček na nulách. Dalším Enterem skončí.',
    keys: 'Pište za výzvu; na telefonu nebo tabletu klepněte na obrazovku, otevře se klávesnice, a její '
      + 'klávesa Přejít nebo Odeslat je Enter. Tlačítko Ukončit vstup nebo Ctrl+D na prázdném řádku '
      + 'ukončí vstup. Matici širší než obrazovka lze v ní posouvat do stran; obrázek ji ukáže celou. '
      + 'Tlačítko Uložit uloží text obrazovky do souboru.',
    screen: 'Obrazovka programu star-matrix',
    line: 'Vaše odpověď programu',
    endInput: 'Ukončit vstup',
    save: 'Uložit',
    picture: (size) => `Vypsaná matice ${size} × ${size}`,
    ended: (status) => `star-matrix skončil s návratovým kódem ${status}.`,
    again: 'Spustit znovu',
    licences: 'Licence',
    noWebAssembly: 'Tento prohlížeč neumí spustit WebAssembly, které program potřebuje. '
      + 'Umí to současný Firefox, Chrome, Edge nebo Safari.',
    failed: (error) => `Program se nepodařilo spustit: ${error}`,
  },
};

// The words of the first of the browser's languages (BCP 47 tags, most
// wanted first) that the page speaks, else English, with their language's
// code.
export function chooseWords(languages) {
  const language = languages.map((tag) => String(tag).toLowerCase().split('-')[0])
    .find((code) => code in WORDS) ?? 'en';
  return { language, words: WORDS[language] };
}
