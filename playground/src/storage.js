// The work in progress, kept in the browser's local storage so that a reload or a closed tab
// loses nothing. A shared description that replaces it keeps it as the previous text.
const currentKey = 'fsm2cpp-playground:text';
const previousKey = 'fsm2cpp-playground:previous';

function read(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null; // storage disabled: the page still works, without keeping the text
  }
}

// Whether the text was kept; false when the storage is disabled or full.
function write(key, text) {
  try {
    window.localStorage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

export const savedText = () => read(currentKey);
export const previousText = () => read(previousKey);
export const saveText = (text) => write(currentKey, text);
export const keepAsPrevious = (text) => write(previousKey, text);
