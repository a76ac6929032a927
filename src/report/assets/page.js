(function(){
function key(cell){var t=cell.textContent.trim();var n=parseFloat(t.replace(/^</,''));return isNaN(n)?t.toLowerCase():n;}
document.querySelectorAll('table.sortable').forEach(function(table){
var body=table.tBodies[0];if(!body||!table.tHead)return;
Array.prototype.forEach.call(table.tHead.rows[0].cells,function(th,col){
var dir=1;th.tabIndex=0;th.classList.add('sort');
function sort(){var rows=Array.prototype.slice.call(body.rows);
rows.sort(function(a,b){var x=key(a.cells[col]),y=key(b.cells[col]);
if(typeof x!==typeof y)return typeof x==='number'?-1:1;return x<y?-dir:x>y?dir:0;});
rows.forEach(function(r){body.appendChild(r);});dir=-dir;}
th.addEventListener('click',sort);
th.addEventListener('keydown',function(e){if(e.key==='Enter')sort();});});
if(body.rows.length>10){var input=document.createElement('input');
input.type='search';input.placeholder='Filter rows';input.className='filter';
input.setAttribute('aria-label','Filter the rows of the table below');
input.addEventListener('input',function(){var q=input.value.toLowerCase();
Array.prototype.forEach.call(body.rows,function(r){r.hidden=q!==''&&r.textContent.toLowerCase().indexOf(q)<0;});});
var box=table.closest('.scroll')||table;box.parentNode.insertBefore(input,box);}});
})();
