// The work in progress, kept in the browser's storage so that a reload or a closed tab loses
// nothing: the tab's own copy (session storage) brings a reload back to that tab's text even when
// another tab has saved since, and the shared copy (local storage) opens the last text in a new
// tab. A shared description that replaces the text keeps it as the previous text.
const currentKey = 'fsm2cpp-playground:text';
const previousKey = 'fsm2cpp-playground:previous';

function read(storage, key) {
  try {
    return window[storage].getItem(key);
  } catch {
    return null; // storage disabled: the page still works, without keeping the text
  }
}

// Whether the text was kept; false when the storage is disabled or full.
function write(storage, key, text) {
  try {
    window[storage].setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

export const savedText = () => read('sessionStorage', currentKey) ?? read('localStorage', currentKey);
export const previousText = () => read('localStorage', previousKey);
// Whether a closed tab would find the text again.
export function saveText(text) {
  write('sessionStorage', currentKey, text);
  return write('localStorage', currentKey, text);
}
export const keepAsPrevious = (text) => write('localStorage', previousKey, text);
