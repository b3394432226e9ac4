// The typesetter the app runs in its script engine: TeX in, SVG out, with a
// fixed set of packages. Bundled into one script at build time.
import {mathjax} from 'mathjax-full/js/mathjax.js';
import {TeX} from 'mathjax-full/js/input/tex.js';
import {SVG} from 'mathjax-full/js/output/svg.js';
import {liteAdaptor} from 'mathjax-full/js/adaptors/liteAdaptor.js';
import {RegisterHTMLHandler} from 'mathjax-full/js/handlers/html.js';
import 'mathjax-full/js/input/tex/base/BaseConfiguration.js';
import 'mathjax-full/js/input/tex/ams/AmsConfiguration.js';
import 'mathjax-full/js/input/tex/newcommand/NewcommandConfiguration.js';
import 'mathjax-full/js/input/tex/boldsymbol/BoldsymbolConfiguration.js';
import 'mathjax-full/js/input/tex/color/ColorConfiguration.js';
import 'mathjax-full/js/input/tex/cancel/CancelConfiguration.js';

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
// No noundefined or noerrors: an unknown command or a TeX error throws.
const tex = new TeX({
  packages: ['base', 'ams', 'newcommand', 'boldsymbol', 'color', 'cancel'],
  formatError: (jax, error) => { throw error; },
});
// Text in formulas takes the surrounding font as whole words, so that
// Arabic letters join and read right to left.
const svg = new SVG({fontCache: 'none', mtextInheritFont: true});
const html = mathjax.document('', {InputJax: tex, OutputJax: svg});

globalThis.quilloryTypeset = function (source, display) {
  const node = html.convert(source, {display: !!display});
  return adaptor.innerHTML(node);
};
