(function(){
// Measures the laid-out page and hands what it finds to the page that frames
// it (at the width under test), or writes it into a <pre> for --dump-dom:
// every element whose box leaves the viewport sideways outside the
// scrolling boxes (the boxes themselves must fit), a page that scrolls
// sideways, and every label of a pedigree drawing less than 9 px high.
var width=document.documentElement.clientWidth,lines=['viewport '+width];
function describe(e){var c=e.getAttribute('class');return e.tagName.toLowerCase()+(c?'.'+c.replace(/ /g,'.'):'');}
document.querySelectorAll('body *').forEach(function(e){
if(e.parentElement&&e.parentElement.closest('.scroll,.drawing'))return;
var r=e.getBoundingClientRect();
if(r.width===0&&r.height===0)return;
if(r.right>width+0.5||r.left<-0.5)lines.push('wide '+describe(e)+' '+Math.round(r.left)+' '+Math.round(r.right));});
if(document.documentElement.scrollWidth>width)lines.push('page scrolls '+document.documentElement.scrollWidth);
var labels=document.querySelectorAll('.drawing svg text');
lines.push('labels '+labels.length);
labels.forEach(function(t){var h=t.getBoundingClientRect().height;
if(h<9)lines.push('small label '+h.toFixed(2)+' '+t.textContent);});
if(window.parent!==window){window.parent.postMessage(lines.join('\n'),'*');return;}
var out=document.createElement('pre');out.id='layout-check';out.textContent=lines.join('\n');
document.body.appendChild(out);
})();
