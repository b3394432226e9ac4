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
// Text of a right-to-left script in a formula goes out as one run in a font
// of the host's, so that its letters join and read right to left when the
// host draws it; other text keeps the TeX fonts.
const TEXT_FAMILY = 'Vazirmatn';
const RIGHT_TO_LEFT = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
tex.postFilters.add(({data}) => {
  data.root.walkTree((node) => {
    if (node.isKind('mtext') && RIGHT_TO_LEFT.test(node.getText())) {
      node.attributes.set('fontfamily', TEXT_FAMILY);
    }
  });
});
// Such runs take the width the host measures (in em of their font size),
// not a guess per character.
const guessSize = adaptor.nodeSize.bind(adaptor);
adaptor.nodeSize = (node, em = 1, local = null) => {
  const host = globalThis.quilloryHost;
  if (!host || node.kind !== 'text') return guessSize(node, em, local);
  const size = parseFloat(adaptor.getAttribute(node, 'font-size')) || 1000;
  const family = adaptor.getAttribute(node, 'font-family') || TEXT_FAMILY;
  return [host.textWidth(adaptor.textContent(node), family) * size / 1000, .8];
};
const svg = new SVG({fontCache: 'none', mtextInheritFont: true});
const html = mathjax.document('', {InputJax: tex, OutputJax: svg});

globalThis.quilloryTypeset = function (source, display) {
  const node = html.convert(source, {display: !!display});
  return adaptor.innerHTML(node);
};
